// The client commands the toolbar starts; their work belongs to the client
// commands of the console, which are not there yet.
#include "console/result/Component.h"

HRESULT CComponent::RunClientCommand(long, CNode*) { return S_FALSE; }
