#pragma once

// Timelines: tracks of timed clips, played by a director. A track type pairs
// a track asset (its mixer, its binding type) with a clip asset (each clip's
// behaviour); both are registered by name, so game code adds its own types
// next to the built-in activation, signal and camera tracks. See
// docs/timeline.md for authoring.

// This header brings in all of it; each part has its own:
#include "engine/timeline/BuiltinTracks.h"     // activation and signal tracks
#include "engine/timeline/TimelineAsset.h"     // authored clips, tracks, timelines
#include "engine/timeline/TimelineDirector.h"  // the component that plays them
#include "engine/timeline/TimelineGraph.h"     // the graph built to play them
#include "engine/timeline/TrackType.h"         // track types and their registry
