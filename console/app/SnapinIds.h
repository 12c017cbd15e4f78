#pragma once
// The identifiers by which MMC and COM know the snap-in: its four classes,
// its type library and its two node types.
#include "platform/com/guid.h"

// Plain constexpr (one copy per source file), so that the snap-in library
// holds no unique symbols and can be unloaded.
constexpr CLSID CLSID_ComponentData = tolmira::com::make_guid("{B8E2F310-6C4A-4D97-8E15-3A7C9D2046F1}");
// Named apart from the database server's CLSID_Component, which the console also sees.
constexpr CLSID CLSID_SnapinComponent = tolmira::com::make_guid("{B8E2F313-6C4A-4D97-8E15-3A7C9D2046F1}");
constexpr CLSID CLSID_DataObject = tolmira::com::make_guid("{B8E2F316-6C4A-4D97-8E15-3A7C9D2046F1}");
constexpr CLSID CLSID_SnapInAbout = tolmira::com::make_guid("{C41A0B72-95E3-4F2D-B6A8-71D3E5C2908B}");
constexpr GUID LIBID_QuillaneLib = tolmira::com::make_guid("{B8E2F302-6C4A-4D97-8E15-3A7C9D2046F1}");

// Carried by every node of the tree but the static node; registered with MMC.
constexpr GUID cNodeTypeScopePane = tolmira::com::make_guid("{E7B3D051-2A96-4C18-9F4E-6D0A8B3C1F27}");
constexpr const wchar_t* cszNodeTypeScopePane = L"{E7B3D051-2A96-4C18-9F4E-6D0A8B3C1F27}";
// Carried by the static node (the console root); not registered.
constexpr GUID cNodeTypeStatic = tolmira::com::make_guid("{E7B3D050-2A96-4C18-9F4E-6D0A8B3C1F27}");
constexpr const wchar_t* cszNodeTypeStatic = L"{E7B3D050-2A96-4C18-9F4E-6D0A8B3C1F27}";

// The product name (string 597), the snap-in's name in MMC and in captions.
constexpr const wchar_t* kProductName = L"Tolmira";
