// The content registry: the descriptions of assets under the project's Content/ folder (maps,
// input actions and mapping contexts, master materials, meshes, string tables, sounds) by their
// "/Game/..." (or engine "/Engine/...") paths, and the native classes that Blueprint class paths
// stand for.
#pragma once

#include "CoreMinimal.h"

class UClass;
class UObject;
class UWorld;

// One actor placed in a map.
struct ENGINE_API FContentPlacedActor
{
	FString Name;
	FString ClassPath;
	FVector Location = FVector::ZeroVector;
	FRotator Rotation = FRotator::ZeroRotator;
	FVector Scale = FVector::OneVector;
	TArray<FName> Tags;
	// Property values as text ("Name" -> "Value"), imported after construction.
	TMap<FString, FString> Properties;
};

// A map: its game mode and placed actors.
struct ENGINE_API FContentMapDescription
{
	FString Path;
	FString GameModeClassPath;
	TArray<FContentPlacedActor> Actors;
};

// A block of "Key = Value" entries in a description, in file order (keys may repeat).
struct ENGINE_API FContentSection
{
	FString Name;
	TArray<TPair<FString, FString>> Entries;

	// The first value of Key (case-insensitive), or null.
	const FString* Find(const TCHAR* Key) const;
	FString Get(const TCHAR* Key, const FString& Default = FString()) const;
	// Every value of Key, in file order.
	TArray<FString> FindAll(const TCHAR* Key) const;
	// Key read as a number or a vector ("(X=1,Y=2,Z=3)" or "1, 2, 3"; rotations pitch, yaw, roll) in
	// the C locale; false (Out unchanged) when the key is missing or is not one.
	bool GetNumber(const TCHAR* Key, double& Out) const;
	bool GetVector(const TCHAR* Key, FVector& Out) const;
};

// One asset description: its type and path, the top-level entries and the named sections.
struct ENGINE_API FContentAssetDescription
{
	FString Path;
	FString Type;
	FContentSection Root;
	TArray<FContentSection> Sections;
	FString SourceFile;

	TArray<const FContentSection*> GetSections(const TCHAR* Name) const;
};

class ENGINE_API FContentRegistry
{
public:
	static FContentRegistry& Get();

	// Reads every description under ContentDir (default: the project's Content/ folder).
	// Returns the number of descriptions read; bad files are logged and skipped.
	int32 Scan(const FString& ContentDir = FString());
	bool IsScanned() const { return bScanned; }
	void Reset();

	// Adds or replaces a description from text (tests and modules that make assets in memory).
	bool AddDescriptionFromText(const FString& Text, const FString& SourceName);

	bool HasMap(const FString& MapPath) const;
	const FContentMapDescription* FindMap(const FString& MapPath) const;
	const FContentAssetDescription* FindAsset(const FString& AssetPath) const;
	// All asset descriptions of a type ("InputAction", "Material", ...).
	TArray<const FContentAssetDescription*> GetAssetsOfType(const FString& Type) const;

	// A class from a class path: "/Script/Module.Class", "/Game/Blueprint/BP_X.BP_X_C" (through the
	// description's native class), or a bare native class name. Null when unknown.
	UClass* ResolveClass(const FString& ClassPath) const;

	// Builds the map's placed actors into World (not yet initialised for play).
	bool PopulateWorld(UWorld* World, const FString& MapPath, FString& OutError) const;

	// A loader for asset types of other modules: returns the object for a description.
	using FAssetFactory = TFunction<UObject*(const FContentAssetDescription&)>;
	void RegisterAssetFactory(const FString& Type, FAssetFactory Factory);
	// Lets descriptions name paths under another root ("/Plugin/"), as a plug-in's content does;
	// /Game/ and /Engine/ are always known. Register before the content folder is scanned.
	void AddMountPoint(const FString& Root);
	// Loads (once) the object a "/Game/..." path names; null when unknown.
	UObject* LoadAsset(const FString& AssetPath);
	// Connects soft object paths and LoadObject of "/Game/..." to this registry.
	void InstallAssetLoader();

	// "/Game/Maps/X.X" or "/Game/Maps/X" -> "/Game/Maps/X".
	static FString NormalizePath(const FString& Path);

	// The data file a description names by a plain relative path (no root, no "..", no
	// backslash): beside the description, or in the same folder under the build's generated
	// content folder (<build>/Content, beside bin/: "/Game/A/B/X" looks in <build>/Content/A/B/),
	// where the build writes the files it makes. Empty, with one log line, when the name is not
	// such a path or no file is there.
	static FString FindDescribedFile(const FContentAssetDescription& Description, const FString& File);

private:
	bool ParseDescription(const FString& Text, const FString& SourceName);
	UClass* ResolveClassInternal(const FString& ClassPath, int32 Depth) const;

	bool bScanned = false;
	TMap<FString, FContentMapDescription> Maps;
	TMap<FString, FContentAssetDescription> Assets;
	TMap<FString, FString> BlueprintClasses;
	TMap<FString, FAssetFactory> Factories;
	TArray<FString> MountPoints;
	TMap<FString, UObject*> Loaded;
};
