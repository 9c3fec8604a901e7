// Writes the running scene back to disk as a scene document (.vrsim): one serialized document
// holding the scene graph that the scene data registry knows. The whole write happens in the
// constructor; the object is destroyed right after.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"

class UWorld;
class AVornicViewerGameState;

class VORNICRIZIZIRI_API VornicProtobufWriter
{
public:
	VornicProtobufWriter(FString Path, UWorld* World, AVornicViewerGameState* GameState);
	~VornicProtobufWriter() = default;
	VornicProtobufWriter(const VornicProtobufWriter&) = delete;
	VornicProtobufWriter& operator=(const VornicProtobufWriter&) = delete;

	// The document text of an entity key: empty for an invalid key; otherwise upper-case hyphenated
	// GUID text, the key's own GUID in the main package and a fresh random one for other packages,
	// the same text for the same key for the life of the process.
	static FString RemapGuid(const FVornicGUID& Guid);

	// Documents are written only to absolute paths inside the data folder or the package folders,
	// with no ".." component and no control character.
	static bool IsWritableLocation(const FString& Path);

	// Whether the constructor wrote the document (for callers that want to know).
	bool WasWritten() const { return bWritten; }
	UWorld* GetWorld() const { return World; }

private:
	FString DocumentPath;
	UWorld* World = nullptr;
	AVornicViewerGameState* GameState = nullptr;
	bool bWritten = false;
};
