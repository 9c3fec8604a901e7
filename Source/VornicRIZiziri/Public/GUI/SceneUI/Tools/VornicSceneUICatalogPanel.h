// The catalog tool's panel: a search field, a back button, a four-column grid of cards (thumbnail,
// folder badge, name), a loading row and an empty-state text. It filters the cards it was given by
// the typed text and reports clicks, searches and Back; arriving thumbnails swap images in place.
#pragma once

#include "CoreMinimal.h"
#include "GUI/SceneUI/Tools/VornicSceneUIToolTypes.h"
#include "GUI/SceneUI/VornicSceneUIPanelBase.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicSceneUICatalogPanel.generated.h"

class UButton;
class UEditableTextBox;
class UImage;
class UTextBlock;
class UVornicNewPortalTextButton;
class UUniformGridPanel;
class UVerticalBox;
class UWidget;

DECLARE_MULTICAST_DELEGATE_OneParam(FVornicSceneUICatalogClicked, int32);
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicSceneUICatalogSearch, const FString&);

UCLASS()
class VORNICRIZIZIRI_API UVornicSceneUICatalogPanel : public UVornicSceneUIPanelBase
{
	GENERATED_BODY()

public:
	FString PanelTitle() const override;

	FVornicSceneUICatalogClicked OnCatalogItemClicked;
	FVornicSceneUICatalogSearch OnCatalogSearch;
	FSimpleMulticastDelegate OnCatalogBack;

	UPROPERTY(Transient)
	TArray<FVornicSceneUICatalogItem> Items;
	FString SearchText;
	UPROPERTY(Transient)
	UEditableTextBox* SearchField = nullptr;
	UPROPERTY(Transient)
	UUniformGridPanel* Grid = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalTextButton* BackButton = nullptr;
	UPROPERTY(Transient)
	UTextBlock* EmptyText = nullptr;
	UPROPERTY(Transient)
	UWidget* LoadingBox = nullptr;
	bool bLoading = false;
	TArray<TWeakObjectPtr<UImage>> CardImages;
	TArray<TWeakObjectPtr<UWidget>> CardPlaceholders;
	// The item index of each card placed, in grid order.
	TArray<int32> CardIndexes;

	void SetItems(const TArray<FVornicSceneUICatalogItem>& NewItems);
	void RebuildGrid();
	UWidget* BuildCard(int32 Index);
	void ApplyThumbnail(int32 Index);
	// The back button's label; an empty one collapses the button.
	void SetBackLabel(const FString& Label);
	// Rebuilds of the whole grid so far (a thumbnail swap is not one).
	int32 GridBuilds = 0;

	UFUNCTION()
	void HandleSearchTextChanged(const FText& Text);

protected:
	void BuildPanelContent(UVerticalBox* Body) override;
};
