// The portal's drop-down choice: a chip showing the chosen option (or a placeholder) with a chevron;
// it opens a menu of the options with a tick at the chosen one. Only a pick in the menu raises
// OnSelectionChanged; the setters are silent.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "VornicNewPortalSelect.generated.h"

class UButton;
class UTextBlock;
class UVornicNewPortalMenuAnchor;

DECLARE_MULTICAST_DELEGATE_OneParam(FVornicNewPortalSelectionChanged, int32);

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalSelect : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	void SetOptions(const TArray<FString>& InOptions, int32 InSelectedIndex);
	void SetSelectedIndex(int32 Index);
	// The first option equal to Text (letter case ignored); no match keeps the current choice.
	void SetSelectedOption(const FString& Text);
	void SetPlaceholder(const FString& Text);
	void ApplySelection();
	int32 GetSelectedIndex() const { return SelectedIndex; }
	const TArray<FString>& GetOptions() const { return Options; }
	// The pick of row Index in the open menu: closes it; a different index is chosen and raised.
	void PickIndex(int32 Index);

	UFUNCTION()
	void HandleChipClicked();
	UFUNCTION()
	UWidget* HandleGetMenu();

	FVornicNewPortalSelectionChanged OnSelectionChanged;
	FString Placeholder;
	float MenuMinWidth = 320.f;

	UPROPERTY(Transient)
	UVornicNewPortalMenuAnchor* MenuAnchor = nullptr;
	UPROPERTY(Transient)
	UButton* Chip = nullptr;
	UPROPERTY(Transient)
	UTextBlock* ChipText = nullptr;

protected:
	void BuildLayout() override;

private:
	TArray<FString> Options;
	int32 SelectedIndex = 0;
};
