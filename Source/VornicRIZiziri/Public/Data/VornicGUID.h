// Identity of scene entities: a GUID within one opened package.
#pragma once

#include "CoreMinimal.h"
#include "Misc/Guid.h"
#include "Templates/TypeHash.h"
#include "VornicGUID.generated.h"

// Reflected so that a key can travel in remote calls and be a property of reflected types.
USTRUCT()
struct VORNICRIZIZIRI_API FVornicGUID
{
	GENERATED_BODY()

	UPROPERTY()
	FGuid Guid;
	UPROPERTY()
	int32 PackageID = -1;

	FVornicGUID() = default;
	FVornicGUID(int32 InPackageID, const FGuid& InGuid) : Guid(InGuid), PackageID(InPackageID) {}
	// Parses the text with the engine's GUID parser; a text that is no GUID leaves the zero GUID.
	FVornicGUID(int32 InPackageID, const FString& Text);

	bool IsValid() const { return PackageID != -1 && Guid.IsValid(); }
	bool operator==(const FVornicGUID& Other) const { return PackageID == Other.PackageID && Guid == Other.Guid; }
	bool operator!=(const FVornicGUID& Other) const { return !(*this == Other); }
	FString ToString() const;

	// All-zero GUID and package id -1, the same as a default key.
	static const FVornicGUID InvalidGUID;
	// Names a document's main animation (four words of 2) and initial scene state (four words of 1).
	static const FGuid MainAnimationGUID;
	static const FGuid InitialSceneStateGUID;
	// Stands for the local user in event parameters and document references: a random GUID made once
	// when the program starts, in the main package.
	static const FVornicGUID PlayerGUID;

	// A key with a fresh random GUID in that package.
	static FVornicGUID Generate(int32 InPackageID) { return FVornicGUID(InPackageID, FGuid::NewGuid()); }
};

inline uint32 GetTypeHash(const FVornicGUID& Key)
{
	return HashCombine(GetTypeHash(Key.Guid), ::GetTypeHash(Key.PackageID));
}
