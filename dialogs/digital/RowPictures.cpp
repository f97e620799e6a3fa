/*
 * Picks the page's picture set or a fallback created on first use, and loads its bitmaps at every
 * call.
 */
#include "dialogs/digital/RowPictures.h"

#include "core/StatePictures.h"

namespace kiv::digital {

kiv::StatePictures& RowPictures(kiv::StatePictures* page) {
  static kiv::StatePictures* const shared = new kiv::StatePictures;
  kiv::StatePictures& pictures = page ? *page : *shared;
  pictures.LoadStateBitmaps();
  return pictures;
}

}  // namespace kiv::digital
