#pragma once
// The state pictures a row of this library shows: its page's when it has them, else one set
// shared to the end of the program (lists of the parameter window are made without a page).
namespace kiv {
class StatePictures;
}

namespace kiv::digital {
// Loaded before it is returned.
kiv::StatePictures& RowPictures(kiv::StatePictures* page);
}  // namespace kiv::digital
