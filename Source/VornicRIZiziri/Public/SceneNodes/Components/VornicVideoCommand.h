// One command of a media command queue (video materials and video sound holders): what the player
// is to do next, and the seconds it needs (a seek target, a wait).
#pragma once

#include "CoreMinimal.h"

enum class EVornicVideoCommand : int32
{
	// Open the file or stream in the media player.
	LoadFile = 0,
	Play = 1,
	// Seek to Value seconds.
	Seek = 2,
	Pause = 3,
	// Run the queue again after Value seconds.
	Wait = 4,
};

struct FVornicVideoCommand
{
	EVornicVideoCommand Command = EVornicVideoCommand::LoadFile;
	double Value = 0.0;
};
