// The common frame of the portal's simpler dialogs and drawers: a dimmed backdrop (a press on it
// closes the dialog when the base widget allows it), a card with a title and a close button, and a
// content column that each dialog fills. Built collapsed; opened and closed by visibility.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "VornicNewPortalDesktopDialog.generated.h"

class UBorder;
class UButton;
class USizeBox;
class UTextBlock;
class UVerticalBox;
class UVornicNewPortalTextButton;
enum class EVornicNewPortalTextButtonVariant : uint8;

DECLARE_MULTICAST_DELEGATE(FVornicDialogEvent);

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopDialog : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	// Shows the dialog (building it first when needed).
	void OpenDialog();
	virtual void Close();
	bool IsOpen() const { return GetVisibility() != ESlateVisibility::Collapsed && GetVisibility() != ESlateVisibility::Hidden; }
	void Toggle();
	FString GetTitle() const;
	// The close button's tooltip.
	FString GetCloseTooltip() const;

	// Raised when an open dialog closes.
	FVornicDialogEvent OnClosed;

	UPROPERTY(Transient)
	UBorder* BackdropBorder = nullptr;
	UPROPERTY(Transient)
	UBorder* DialogFrame = nullptr;
	UPROPERTY(Transient)
	UVerticalBox* ContentBox = nullptr;
	// Rows under the scrolled content that stay in view (a footer of buttons); empty unless a
	// dialog adds to it.
	UPROPERTY(Transient)
	UVerticalBox* FooterBox = nullptr;

protected:
	void BuildLayout() override final;
	FReply NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) override;
	// The dialog's own rows, added to ContentBox.
	virtual void BuildContent() {}
	// Title, card width and where the card sits (a drawer docks right, a popover top right).
	virtual FString DialogTitle() const { return FString(); }
	virtual float DialogWidth() const { return 480.f; }
	virtual bool IsDrawer() const { return false; }
	virtual bool IsPopover() const { return false; }
	// The card's look: its inner padding, corner radius, the tallest it may grow (0: no limit), the
	// backdrop's dimming, and the padding around the scrolled content.
	virtual FMargin CardPadding() const { return FMargin(24.f, 20.f, 24.f, 22.f); }
	virtual float CardRadius() const { return 18.f; }
	virtual FLinearColor CardFill() const;
	virtual float DialogMaxHeight() const { return 0.f; }
	// A positive height fixes the card at DialogWidth by that height (the compact shell's clamp does
	// not apply), and the content column fills it instead of scrolling as a whole.
	virtual float DialogHeight() const { return 0.f; }
	virtual float BackdropAlpha() const { return 0.82f; }
	// True for a dialog whose card holds ContentBox straight: no header row, scroller or footer
	// (FooterBox stays out of the tree).
	virtual bool FrameHoldsContent() const { return false; }
	virtual FMargin ContentPadding() const { return FMargin(0.f); }
	// The rows above the scrolled content; by default the title and a close button.
	virtual void BuildHeader(UVerticalBox* Column);
	void SetTitle(const FString& Title);
	// A header of an icon tile, the title (a 16 heading, kept as TitleText) and an outlined close
	// button, over a rule: the look of the portal's tool dialogs. Returns the column holding the
	// title, so a dialog can add a subtitle under it; OutIcon is the tile's glyph.
	struct FTileHeaderLook
	{
		FName Glyph;
		float TileSize = 38.f;
		float TileRadius = 11.f;
		FLinearColor TileFill;
		FLinearColor TileOutline = FLinearColor::Transparent;
		float GlyphSize = 17.f;
		FMargin Padding = FMargin(22.f, 16.f);
		float TileGap = 12.f;
		float CloseSize = 34.f;
	};
	UVerticalBox* AddTileHeader(UVerticalBox* Column, const FTileHeaderLook& Look, class UVornicNewPortalGlyphIcon*& OutIcon);
	// A row of a label and a value text in ContentBox.
	UTextBlock* AddLine(const FString& Text, float Size, const FLinearColor& Color, const FName& Typeface = TEXT("Regular"), const TCHAR* Name = nullptr);
	UPROPERTY(Transient)
	UTextBlock* TitleText = nullptr;
	// A full-width button in ContentBox.
	UButton* AddButton(const TCHAR* Name, const FString& Label, bool bPrimary);
	// A full-width toolkit text button with a leading glyph in ContentBox.
	UVornicNewPortalTextButton* AddTextButton(const TCHAR* Name, const FString& Label, EVornicNewPortalTextButtonVariant Variant,
		const FName& Glyph);

	UFUNCTION()
	void HandleCloseClicked();
	// The size box that gives the card its width and height.
	USizeBox* GetCardBox() const { return CardBox; }

private:

	UPROPERTY(Transient)
	USizeBox* CardBox = nullptr;
	UPROPERTY(Transient)
	UButton* CloseButton = nullptr;
};
