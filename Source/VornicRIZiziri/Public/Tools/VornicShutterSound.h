// The click of a camera shutter, played right before a photo is taken. It is no sound asset: two
// band-passed noise bursts are synthesised once per process (48 kHz mono, 16-bit) and queued into a
// procedural wave for every click.
#pragma once

#include "CoreMinimal.h"

class UObject;

class VORNICRIZIZIRI_API FVornicShutterSound
{
public:
	static constexpr int32 SampleRate = 48000;
	static constexpr int32 NumSamples = 6720;

	// Plays the click in the context's world, fire and forget; nothing when sound is switched off
	// ("nosound" without "enablesound"), in a benchmark, without a world, or on a dedicated server.
	static void Play(const UObject* WorldContext);

	// The click as 16-bit little-endian samples (the same bytes on every run).
	static TArray<uint8> Synthesise();
	// One mixed sample as stored: clamped to 1, and -32767 at or below -1.
	static int16 ToSample(float Value);
	// The process's click, empty until the first click that got past the early exits.
	static const TArray<uint8>& GetClickSamples();
};
