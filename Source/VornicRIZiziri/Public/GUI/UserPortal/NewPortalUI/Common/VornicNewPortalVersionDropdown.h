// The drop-down of an item's versions: the chip shows the chosen version with a layers glyph, and
// each menu row shows the version's sync state.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalSelect.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "VornicNewPortalVersionDropdown.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalVersionDropdown : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	void SetVersions(const TArray<FString>& InVersions, const TArray<EVornicNewPortalSyncState>& InSyncStates, int32 InSelectedIndex);
	void SetSelectedIndex(int32 Index);
	void ApplySelection();
	int32 GetSelectedIndex() const { return SelectedIndex; }
	void PickIndex(int32 Index);

	UFUNCTION()
	void HandleChipClicked();
	UFUNCTION()
	UWidget* HandleGetMenu();

	FVornicNewPortalSelectionChanged OnSelectionChanged;

	UPROPERTY(Transient)
	UVornicNewPortalMenuAnchor* MenuAnchor = nullptr;
	UPROPERTY(Transient)
	UButton* Chip = nullptr;
	UPROPERTY(Transient)
	UTextBlock* ChipText = nullptr;

protected:
	void BuildLayout() override;

private:
	TArray<FString> Versions;
	TArray<EVornicNewPortalSyncState> SyncStates;
	int32 SelectedIndex = 0;
};
