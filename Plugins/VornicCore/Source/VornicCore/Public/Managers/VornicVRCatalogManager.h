// Catalogs of packages: their cache folder for this run.
#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "HAL/CriticalSection.h"
#include "UObject/WeakObjectPtr.h"

class UVornicCatalogItem;

// (result code, the loaded catalog's new root, the item that asked).
DECLARE_DELEGATE_ThreeParams(FOnVornicCatalogLoaded, int32, UVornicCatalogItem*, UVornicCatalogItem*);

class VORNICCORE_API FVornicVRCatalogManager
{
public:
	static FVornicVRCatalogManager& Get();
	// Once: the cache folder "Catalogs" under the user's temporary folder's "VornicRIZiziri".
	void Init();
	// Deletes the cache folder with everything in it when initialised.
	void Shutdown();
	bool IsInitialized() const { return bInitialized; }
	const FString& GetCacheDir() const { return CacheDir; }

	// Downloads the catalog by HTTP GET, reads it on a background task into a new tree whose root is
	// loaded, and calls back on the game thread. A failed download (no answer or a status outside
	// 200..206) or an unreadable catalog calls back with that status (-1 for an unreadable one) and
	// no root, so that a caller waiting for it can stop waiting.
	void RequestCatalogFromUrl(const FString& Url, UVornicCatalogItem* Requester, FOnVornicCatalogLoaded Callback);
	// The same for a catalog file, or a folder holding "catalog.json".
	void RequestCatalogFromFile(const FString& Path, UVornicCatalogItem* Requester, FOnVornicCatalogLoaded Callback);
	// Downloads a catalog list and adds its catalogs as unloaded categories under the root; nested
	// lists are requested in turn.
	void RequestCatalogListFromUrl(const FString& Url, TWeakObjectPtr<UVornicCatalogItem> Root);
	void RequestCatalogListFromFile(const FString& Path, TWeakObjectPtr<UVornicCatalogItem> Root);

	// A catalog's JSON text as a new tree (root loaded); null when the text is no catalog.
	static UVornicCatalogItem* ParseCatalog(const FString& JsonText, const FString& Location);
	// The locations a catalog list names: a JSON array of texts, or one location per line (blank
	// lines and lines starting with '#' skipped); relative entries are joined onto the list's folder.
	static TArray<FString> ParseCatalogList(const FString& Text, const FString& ListLocation);

private:
	void AddListEntries(const TArray<FString>& Entries, const FString& ListLocation, TWeakObjectPtr<UVornicCatalogItem> Root, int32 Depth);
	void RequestList(const FString& Location, TWeakObjectPtr<UVornicCatalogItem> Root, int32 Depth);

	bool bInitialized = false;
	FString CacheDir;
};
