/*
 * Names an object by path text and finds or loads it on demand. SetPath brings the accepted
 * spellings to one form, which the getters split and ResolveObject looks up among objects in
 * memory. Loading tries that lookup first and then calls the installed loader, while the soft
 * pointer pairs a path with a weak cache and does not load.
 */
#include "UObject/SoftObjectPath.h"

#include "HAL/CriticalSection.h"
#include "UObject/Object.h"
#include "UObject/SoftObjectPtr.h"
#include "UObject/UObjectGlobals.h"

namespace
{
	FCriticalSection GLoaderLock;
	FSoftObjectPath::FAssetLoader& Loader()
	{
		static FSoftObjectPath::FAssetLoader Instance;
		return Instance;
	}
}

FSoftObjectPath::FSoftObjectPath(const UObject* Object)
{
	if (Object != nullptr)
	{
		AssetPath = Object->GetPathName();
	}
}

void FSoftObjectPath::SetPath(const FString& Path)
{
	FString Clean = Path.TrimStartAndEnd();
	// Class'/Pkg/Name.Name' form
	const int32 Quote = Clean.Find(TEXT("'"));
	if (Quote != INDEX_NONE && Clean.EndsWith(TEXT("'")) && Clean.Len() > Quote + 1)
	{
		// For "Class'/Pkg/Name.Name'" the quote is at 5 and the length is 21, so this takes 14
		// characters from index 6.
		Clean = Clean.Mid(Quote + 1, Clean.Len() - Quote - 2);
	}
	if (Clean == TEXT("None"))
	{
		Clean.Reset();
	}
	// "/Pkg/Name" names the object of the same name inside the package.
	if (Clean.StartsWith(TEXT("/")) && !Clean.Contains(TEXT(".")))
	{
		int32 Slash = INDEX_NONE;
		Clean.FindLastChar('/', Slash);
		Clean = Clean + TEXT(".") + Clean.Mid(Slash + 1);
	}
	AssetPath = Clean;
}

FString FSoftObjectPath::GetLongPackageName() const
{
	const int32 Dot = AssetPath.Find(TEXT("."));
	return Dot == INDEX_NONE ? AssetPath : AssetPath.Left(Dot);
}

FString FSoftObjectPath::GetAssetName() const
{
	const int32 Dot = AssetPath.Find(TEXT("."));
	if (Dot == INDEX_NONE)
	{
		return FString();
	}
	FString Name = AssetPath.Mid(Dot + 1);
	const int32 Colon = Name.Find(TEXT(":"));
	// Cuts off a subobject part: "/Pkg/Map.Map:Level" gives "Map:Level" above and "Map" here.
	return Colon == INDEX_NONE ? Name : Name.Left(Colon);
}

UObject* FSoftObjectPath::ResolveObject() const
{
	return AssetPath.IsEmpty() ? nullptr : StaticFindObject(nullptr, nullptr, *AssetPath);
}

UObject* FSoftObjectPath::TryLoad() const
{
	if (UObject* Found = ResolveObject())
	{
		return Found;
	}
	return LoadWithLoader(*this, nullptr);
}

void FSoftObjectPath::SetAssetLoader(FAssetLoader InLoader)
{
	FScopeLock Lock(&GLoaderLock);
	Loader() = MoveTemp(InLoader);
}

UObject* FSoftObjectPath::LoadWithLoader(const FSoftObjectPath& Path, UClass* ExpectedClass)
{
	if (Path.IsNull())
	{
		return nullptr;
	}
	if (UObject* Found = Path.ResolveObject())
	{
		return Found;
	}
	// The loader is copied under the lock but run after its release, so a long load does not hold
	// up SetAssetLoader on another thread. With no loader installed the result is null.
	FAssetLoader Copy;
	{
		FScopeLock Lock(&GLoaderLock);
		Copy = Loader();
	}
	return Copy ? Copy(Path, ExpectedClass) : nullptr;
}

FSoftObjectPtr::FSoftObjectPtr(const UObject* Object) : ObjectPath(Object), Weak(Object)
{
}

UObject* FSoftObjectPtr::Get() const
{
	if (UObject* Cached = Weak.Get())
	{
		return Cached;
	}
	UObject* Found = ObjectPath.ResolveObject();
	// A failed lookup stores null, so the next call searches again and can pick up an object
	// loaded since.
	Weak = Found;
	return Found;
}
