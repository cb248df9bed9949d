// libsndfile leaks the Vorbis state it made when it fails to open some damaged Ogg files (inside its
// own sf_open_virtual, which answers null and leaves nothing to close). The leak checker is told to
// pass over allocations made from there; the engine's own leaks are still reported.
#pragma once

extern "C" const char* __lsan_default_suppressions() { return "leak:vorbis_info_init\nleak:vorbis_comment_init\n"; }
