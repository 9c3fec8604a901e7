// The catalog tool of the scene UI shell: shows one catalog node's children at a time, opens
// folders, loads catalogs on demand (a failed load ends the waiting), searches by name across every
// catalog, fetches each distinct thumbnail once per listing, and places a clicked model in front of
// the user. Locations named by a network catalog resolve against that catalog's address only.
#pragma once

#include "CoreMinimal.h"
#include "GUI/SceneUI/Controllers/VornicSceneUISubController.h"
#include "Package/VornicCatalogItem.h"
#include "VornicSceneUICatalogController.generated.h"

class UVornicSceneUICatalogPanel;
class UVornicSceneUIRootBase;

UCLASS()
class VORNICRIZIZIRI_API UVornicSceneUICatalogController : public UVornicSceneUISubController
{
	GENERATED_BODY()

public:
	void BindRoot(UVornicSceneUIRootBase* Root) override;
	void UnbindRoot(UVornicSceneUIRootBase* Root) override;
	void RefreshOpenedPanel() override { RefreshCurrent(); }

	void RefreshCurrent();
	void RefreshCatalog(UVornicCatalogItem* Node);
	void PushCatalogItems();
	void HandleCatalogItemClicked(int32 Index);
	void HandleCatalogSearch(const FString& Text);
	void HandleCatalogBack();
	void LoadAllCatalogsForSearch();
	static void SwapLoadedCatalogNode(UVornicCatalogItem* Loaded, UVornicCatalogItem* Placeholder);
	void HandleCatalogImageReady(int32 Code, FString LocalPath, FString Url);
	void SpawnCatalogItem(UVornicCatalogItem* Item);

	// A location named by Node's catalog: one of a network catalog resolves against that catalog's
	// address only (an absolute path becomes a path on its host), never a file of this machine;
	// empty when it cannot be made such an address.
	static FString ResolveCatalogLocation(const UVornicCatalogItem* Node, const FString& Location);
	// The address of the network catalog Node belongs to, empty for a local one.
	static FString NetworkOriginOf(const UVornicCatalogItem* Node);

	static constexpr int32 MaxSearchCatalogs = 200;

	UPROPERTY(Transient)
	UVornicCatalogItem* CurrentCatalogNode = nullptr;
	UPROPERTY(Transient)
	TArray<UVornicCatalogItem*> CatalogChildren;
	// Thumbnail address (lower case) to the indexes of CatalogChildren waiting for it.
	TMap<FString, TArray<int32>> ThumbnailWaiters;
	FString SearchText;
	TSet<FString> RequestedSearchUrls;
	bool bLoadingCatalog = false;

private:
	UVornicSceneUICatalogPanel* GetPanel() const;
	void RequestCatalog(UVornicCatalogItem* Node, TFunction<void(UVornicCatalogItem* Loaded, UVornicCatalogItem* Node)> Done);
};
