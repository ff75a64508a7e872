// Bass and treble of the loaded movie.

#include "app/controller.h"

void RZController::bassAndTrebleUpdate() {
    if (!qtMovie) {
        return;
    }
    // Only the first sound track is shaped; a movie without sound is left alone.
    qtMovie->setBassAndTreble(bass, treble);
}
