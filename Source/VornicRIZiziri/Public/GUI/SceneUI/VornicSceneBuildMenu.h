// The in-world scene-building button bar: nine round discs, a bottom bar of up to three (cancel,
// menu, confirm) and a row of up to six actions that unfolds above the menu disc. The panel that
// hosts it sets which discs show and how far the row is open; the menu only lays the discs out.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "VornicSceneBuildMenu.generated.h"

class UButton;
class UCanvasPanel;
class UVornicNewPortalGlyphIcon;

// The discs, in the order the menu makes them.
UENUM()
enum class ESceneBuildDisc : uint8
{
	Cancel = 0,
	Menu = 1,
	Confirm = 2,
	Visibility = 3,
	Delete = 4,
	Copy = 5,
	ResetScale = 6,
	Replace = 7,
	Anchor = 8,
};

DECLARE_MULTICAST_DELEGATE_OneParam(FVornicSceneBuildDiscEvent, ESceneBuildDisc);

// One round accent-coloured button with a large glyph; a click reports which disc it is.
UCLASS()
class VORNICRIZIZIRI_API UVornicSceneBuildDiscButton : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	// Shows the glyph (stored for a disc not built yet).
	void SetGlyph(const FName& InGlyphName);

	FVornicSceneBuildDiscEvent OnDiscClicked;
	ESceneBuildDisc Disc = ESceneBuildDisc::Menu;
	FName GlyphName;

	UPROPERTY()
	UButton* Button = nullptr;
	// The glyph inside the button (its name, drawn in the icon font).
	UPROPERTY()
	UVornicNewPortalGlyphIcon* Glyph = nullptr;

protected:
	void BuildLayout() override;

private:
	UFUNCTION()
	void HandleClicked();
};

UCLASS()
class VORNICRIZIZIRI_API UVornicSceneBuildMenu : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	// The hosting widget component's draw size, and its pivot: the centre of the bar.
	static FVector2D DrawSize();
	static FVector2D Pivot();

	// Which bar discs show; the layout is redone only when one of them changed.
	void SetBar(bool bShowMenu, bool bShowCancel, bool bShowConfirm);
	void SetAnchorShown(bool bShown);
	// The unfolding of the action row, clamped to 0..1.
	void SetOpenAmount(float Amount);
	void SetMenuOpenFace(bool bOpen);
	void SetVisibilityFace(bool bTargetVisible);
	void SetAnchorFace(bool bAnchored);

	UVornicSceneBuildDiscButton* GetDisc(ESceneBuildDisc Disc) const;
	float GetOpenAmount() const { return OpenAmount; }

	// Any disc pressed.
	FVornicSceneBuildDiscEvent OnDiscSelected;

	UPROPERTY()
	UCanvasPanel* Canvas = nullptr;
	UPROPERTY()
	TArray<UVornicSceneBuildDiscButton*> Discs;

	// The distance between the centres of neighbouring discs, and a disc's size.
	static constexpr float DiscStep = 166.4f;
	static constexpr float DiscSize = 117.76f;

protected:
	void BuildLayout() override;

private:
	void Relayout();
	// Changes one disc's glyph; needs the disc to exist.
	void SetFace(ESceneBuildDisc Disc, const TCHAR* Glyph);

	bool bMenuShown = true;
	bool bCancelShown = false;
	bool bConfirmShown = false;
	bool bAnchorShown = false;
	float OpenAmount = 0.0f;
};
