// The page shown just before a model opens when it can open in two ways (Desktop or VR, 3D or 360,
// 3D or AR, VR or MR): a title, a subtitle, a close button and two large cards. It decides
// nothing: a card hides the page and reports its value, the close button reports a cancel and
// leaves closing to the owner.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "VornicNewPortalDesktopModeSelect.generated.h"

class UHorizontalBox;
class UTextBlock;

// Which pair of cards the page offers.
UENUM()
enum class EVornicNewPortalModeSelectKind : uint8
{
	DesktopOrVR = 0,
	ThreeDOr360 = 1,
	ThreeDOrAR = 2,
	VROrMR = 3,
};

// The card's value: true for Desktop, 3D and MR; false for VR, 360 and AR.
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicModeSelectPicked, bool);
DECLARE_MULTICAST_DELEGATE(FVornicModeSelectCancelled);

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopModeSelect : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	FVornicModeSelectPicked OnOptionPicked;
	FVornicModeSelectCancelled OnCancelled;

	// Stores the kind, sets the subtitle, rebuilds the two cards and shows the page.
	void Open(EVornicNewPortalModeSelectKind InKind);
	void Close();
	void RebuildCards();
	bool IsOpen() const { return GetVisibility() == ESlateVisibility::Visible; }
	EVornicNewPortalModeSelectKind GetKind() const { return Kind; }

	// The cards in their order on the page: titles, values and click targets.
	TArray<FString> GetCardTitles() const;
	TArray<bool> GetCardValues() const { return CardValues; }
	class UVornicNewPortalTextButton* GetCardButton(int32 Index) const { return CardButtons.IsValidIndex(Index) ? CardButtons[Index] : nullptr; }
	// The card that reports true and the one that reports false.
	FString GetPrimaryLabel() const;
	FString GetOtherLabel() const;
	class UVornicNewPortalTextButton* GetPrimaryCard() const;
	class UVornicNewPortalTextButton* GetOtherCard() const;
	FString GetSubtitle() const;
	class UVornicNewPortalIconButton* GetCloseButton() const { return CloseButton; }

	EVornicNewPortalModeSelectKind Kind = EVornicNewPortalModeSelectKind::DesktopOrVR;
	UPROPERTY(Transient)
	UTextBlock* SubtitleText = nullptr;
	UPROPERTY(Transient)
	UHorizontalBox* CardsBox = nullptr;

protected:
	void BuildLayout() override;

private:
	UWidget* BuildCard(const FName& Glyph, const FString& Title, const FString& Description, const FLinearColor& Color, bool bValue);
	int32 IndexOfValue(bool bValue) const;

	UPROPERTY(Transient)
	class UVornicNewPortalIconButton* CloseButton = nullptr;
	TArray<class UVornicNewPortalTextButton*> CardButtons;
	TArray<FString> CardTitles;
	TArray<bool> CardValues;
};
