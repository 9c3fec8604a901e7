// A note of the notes tool as the training dashboard receives it: an entry filed under a feedback
// card, or a reply to an entry, with its photos, voice clips and drawing.
#pragma once

#include "CoreMinimal.h"

struct VORNICRIZIZIRI_API FVornicDashboardNote
{
	// The note's own identifier (lower-case hyphenated GUID); empty for a note not taken this run.
	FString Id;
	// The card filed under; empty: the general notes card.
	FString CardCid;
	// Prompted by the scene rather than taken by the user.
	bool bTriggered = false;
	FString Title;
	FString Text;
	float Yaw = 0.0f;
	// Per photo: its PNG bytes when not stored yet, and its project-file reference once stored.
	TArray<TArray<uint8>> PhotoBytes;
	TArray<FString> PhotoUrls;
	// Per voice clip: its WAV bytes when not stored yet, its length in seconds and its reference.
	TArray<TArray<uint8>> ClipBytes;
	TArray<float> ClipDurations;
	TArray<FString> ClipUrls;
	// The drawing's strokes as JSON text when there is a new drawing to store, and its reference.
	TArray<uint8> StrokesJson;
	FString StrokesUrl;
	int32 StrokeCount = 0;
	// For a reply: the entry it answers.
	FString EntryId;
};
