// The item detail dialog: the item's full picture, details, versions and sharing, with its actions.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopDialog.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "Templates/Function.h"
#include "VornicNewPortalDesktopDetailModal.generated.h"

class UTextBlock;
class UTexture2D;
class UVerticalBox;

DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicDetailItemAction, const FVornicNewPortalItemData&, EVornicNewPortalItemAction);
DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicDetailVersionSelected, const FVornicNewPortalItemData&, int32);
DECLARE_MULTICAST_DELEGATE_FourParams(FVornicDetailUnshare, const FString&, const FString&, const FString&, bool);

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopDetailModal : public UVornicNewPortalDesktopDialog
{
	GENERATED_BODY()

public:
	void Show(const FVornicNewPortalItemData& InItem);
	void SetFullImage(UTexture2D* Texture) { FullImage = Texture; }
	void SetSelectedVersion(int32 Index) { SelectedVersion = Index; }
	bool IsShowingItem(const FString& Guid) const { return IsOpen() && !Guid.IsEmpty() && VornicNewPortalSameGuid(Item.Guid, Guid); }
	void SetSharedWith(const TArray<FString>& Names, const TArray<FString>& Guids, const TArray<bool>& IsGroup);
	// Shows the item's favourite state when the dialog shows that item.
	void UpdateFavorite(const FVornicNewPortalItemData& InItem);
	// An action pressed in the dialog (raises OnItemAction).
	void PressAction(EVornicNewPortalItemAction Action) { const FVornicNewPortalItemData Held = Item; OnItemAction.Broadcast(Held, Action); }

	FVornicDetailItemAction OnItemAction;
	FVornicDetailVersionSelected OnVersionSelected;
	FVornicDetailUnshare OnUnshareRequested;
	FVornicNewPortalItemData Item;
	UTexture2D* FullImage = nullptr;
	int32 SelectedVersion = 0;

protected:
	FString DialogTitle() const override;
	float DialogWidth() const override { return 640.f; }
	void BuildContent() override;

private:
	UPROPERTY(Transient)
	UTextBlock* NameText = nullptr;
};
