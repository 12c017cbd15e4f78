#pragma once
// CSnapInAbout: what the console shows about the snap-in before it is added,
// read from the version record of the library that holds this code. The three folder bitmaps
// are loaded when the object is made and freed with it.
#include "console/app/ModuleLock.h"
#include "platform/mmc/com_object.h"
#include "platform/mmc/snapin_interfaces.h"

class CSnapInAbout final : public tolmira::mmc::ComObject<ISnapinAbout> {
 public:
  CSnapInAbout();

  // "%s %s %s %s" of the description sentence, the product name, the version
  // text and the legal text, then two blanks and the notice. S_FALSE (the
  // out pointer untouched) when the version or the legal text is missing.
  HRESULT GetSnapinDescription(LPOLESTR* description) override;
  // The company name; S_FALSE when missing.
  HRESULT GetProvider(LPOLESTR* provider) override;
  // The version text; S_FALSE when missing.
  HRESULT GetSnapinVersion(LPOLESTR* version) override;
  // A new snap-in icon on each call, the caller's to free: E_POINTER for a
  // null out pointer, E_FAIL when it cannot be made.
  HRESULT GetSnapinImage(HICON* icon) override;
  // The object's own bitmaps (small, small-open, large; they stay the
  // object's) and the green mask colour. Null out pointers are skipped.
  HRESULT GetStaticFolderImage(HBITMAP* smallImage, HBITMAP* smallOpenImage, HBITMAP* largeImage,
                               COLORREF* mask) override;

 private:
  ~CSnapInAbout() override;
  void* find_interface(REFIID riid) override;

  HBITMAP m_hSmallImageOpen;
  HBITMAP m_hSmallImage;
  HBITMAP m_hLargeImage;
};
