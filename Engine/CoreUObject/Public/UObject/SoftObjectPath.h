// FSoftObjectPath: an object named by its path ("/Game/Maps/BasicLevel.BasicLevel"), resolved when
// asked; loading goes through the asset loader that the engine installs.
#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"
#include "Templates/Function.h"
#include "UObject/NameTypes.h"

class UObject;
class UClass;

struct COREUOBJECT_API FSoftObjectPath
{
	FSoftObjectPath() = default;
	FSoftObjectPath(const FString& Path) { SetPath(Path); }
	FSoftObjectPath(const TCHAR* Path) { SetPath(FString(Path)); }
	FSoftObjectPath(const UObject* Object);

	// Accepts "/Pkg/Name", "/Pkg/Name.Name", "Class'/Pkg/Name.Name'" and "/Pkg/Name.Name:Sub".
	void SetPath(const FString& Path);
	FString ToString() const { return AssetPath; }
	FString GetAssetPathString() const { return AssetPath; }
	FString GetLongPackageName() const;
	FString GetAssetName() const;
	bool IsValid() const { return !AssetPath.IsEmpty(); }
	bool IsNull() const { return AssetPath.IsEmpty(); }
	void Reset() { AssetPath.Reset(); }

	// The object when it is already in memory.
	UObject* ResolveObject() const;
	// The object, loading it through the asset loader when needed.
	UObject* TryLoad() const;

	bool operator==(const FSoftObjectPath& Other) const { return AssetPath == Other.AssetPath; }
	bool operator!=(const FSoftObjectPath& Other) const { return !(*this == Other); }
	friend uint32 GetTypeHash(const FSoftObjectPath& P) { return GetTypeHash(P.AssetPath); }

	// Loads an object by path; installed by the engine's asset registry.
	using FAssetLoader = TFunction<UObject*(const FSoftObjectPath& Path, UClass* ExpectedClass)>;
	static void SetAssetLoader(FAssetLoader Loader);
	static UObject* LoadWithLoader(const FSoftObjectPath& Path, UClass* ExpectedClass);

private:
	FString AssetPath;
};

using FSoftClassPath = FSoftObjectPath;
