#pragma once

// The commands that act on the selected element without creating anything: crane retrievals of
// the selected pallet, reset, controller set-up and library loading, the crane's location-edit
// boxes and pallet clearing, and the start pose of a worker or a car.
void RegisterStorageLayoutCommands();
