/*
 * Draws a menu of round buttons: a bar with cancel, menu and confirm, and a row of actions that
 * rises out of the menu disc. BuildLayout puts every disc on the same canvas point, and Relayout
 * then spreads them with render transforms, working from the shown flags and the open amount. The
 * setters call Relayout only when a value really changes, so they can be called repeatedly at
 * little cost. A click travels from the disc's own event to OnDiscSelected with the disc's enum
 * value, which is also its index in Discs and in the glyph table.
 */
#include "GUI/SceneUI/VornicSceneBuildMenu.h"

#include "Components/AlignedPanelSlot.h"
#include "Components/Button.h"
#include "Components/CanvasPanel.h"
#include "Components/CanvasPanelSlot.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"

namespace
{
	// The glyph each disc starts with, by disc value.
	const TArray<FName>& Faces()
	{
		// The order has to follow the values of ESceneBuildDisc, because BuildLayout casts the
		// same index to the enum.
		static const TArray<FName> Table = {TEXT("x"), TEXT("align-justify"), TEXT("check"), TEXT("eye-off"), TEXT("trash-2"), TEXT("copy"),
			TEXT("scaling"), TEXT("replace"), TEXT("map-pin-plus")};
		return Table;
	}

	constexpr int32 NumDiscs = 9;

	void ShowAt(UWidget* Widget, const FVector2D& Translation, float Scale, float Opacity)
	{
		// Relayout collapses the discs it does not show, so a disc that is shown again has to be
		// made visible here.
		Widget->SetVisibility(ESlateVisibility::Visible);
		Widget->SetRenderTranslation(Translation);
		Widget->SetRenderScale(FVector2D(Scale, Scale));
		Widget->SetRenderOpacity(Opacity);
	}
}

void UVornicSceneBuildDiscButton::BuildLayout()
{
	using FStyle = FVornicNewPortalStyle;
	Button = MakeWidget<UButton>(TEXT("DiscButton"));
	if (!Button)
	{
		return;
	}
	WidgetTree->RootWidget = Button;
	// A full circle in the accent colour, lighter when hovered and darker when pressed.
	Button->SetStyle(FStyle::ButtonStyle(FStyle::Accent(), FStyle::AccentHi(), FStyle::AccentLo(), 999.f, FLinearColor::Transparent,
		FLinearColor::Transparent, 0.f));
	Button->OnClicked.AddDynamic(this, &UVornicSceneBuildDiscButton::HandleClicked);
	Glyph = NewIcon(GlyphName, 64.f, FStyle::OnAccent(), TEXT("DiscGlyph"));
	if (Glyph)
	{
		// The glyph lets the pointer through, so a press on it still reaches the button.
		Glyph->SetVisibility(ESlateVisibility::HitTestInvisible);
		if (UAlignedPanelSlot* GlyphSlot = Cast<UAlignedPanelSlot>(Button->AddChild(Glyph)))
		{
			GlyphSlot->SetHorizontalAlignment(HAlign_Center);
			GlyphSlot->SetVerticalAlignment(VAlign_Center);
			GlyphSlot->SetPadding(FMargin(0.0f));
		}
	}
}

void UVornicSceneBuildDiscButton::SetGlyph(const FName& InGlyphName)
{
	// The name is kept even while there is no icon yet; BuildLayout then creates the icon with it.
	GlyphName = InGlyphName;
	if (Glyph)
	{
		Glyph->SetIcon(GlyphName);
	}
}

void UVornicSceneBuildDiscButton::HandleClicked()
{
	OnDiscClicked.Broadcast(Disc);
}

FVector2D UVornicSceneBuildMenu::DrawSize()
{
	return FVector2D(1142.4f, 310.4f);
}

FVector2D UVornicSceneBuildMenu::Pivot()
{
	return FVector2D(0.5f, 238.4f / 310.4f);
}

void UVornicSceneBuildMenu::BuildLayout()
{
	SetVisibility(ESlateVisibility::SelfHitTestInvisible);
	Canvas = MakeWidget<UCanvasPanel>(TEXT("Canvas"));
	if (!Canvas)
	{
		return;
	}
	Canvas->SetVisibility(ESlateVisibility::SelfHitTestInvisible);
	WidgetTree->RootWidget = Canvas;
	// This gives (571.2, 238.4): the middle of the width, and low enough to leave room above the
	// bar for the action row.
	const FVector2D Centre = DrawSize() * Pivot();
	Discs.SetNum(NumDiscs);
	for (int32 Index = 0; Index < NumDiscs; ++Index)
	{
		UVornicSceneBuildDiscButton* Disc = CreateWidget<UVornicSceneBuildDiscButton>(this);
		Discs[Index] = Disc;
		// A disc that could not be made leaves a null entry, and Relayout then moves nothing at
		// all.
		if (!Disc)
		{
			continue;
		}
		Disc->Disc = ESceneBuildDisc(Index);
		Disc->SetGlyph(Faces()[Index]);
		Disc->OnDiscClicked.AddWeakLambda(this, [this](ESceneBuildDisc Pressed) { OnDiscSelected.Broadcast(Pressed); });
		if (UCanvasPanelSlot* DiscSlot = Canvas->AddChildToCanvas(Disc))
		{
			DiscSlot->SetAnchors(FAnchors(0.0f, 0.0f, 0.0f, 0.0f));
			DiscSlot->SetAlignment(FVector2D(0.5, 0.5));
			DiscSlot->SetAutoSize(false);
			DiscSlot->SetSize(FVector2D(DiscSize, DiscSize));
			DiscSlot->SetPosition(Centre);
		}
	}
	// The setters return early when a value equals the present one, so the first arrangement has
	// to be asked for here.
	Relayout();
}

UVornicSceneBuildDiscButton* UVornicSceneBuildMenu::GetDisc(ESceneBuildDisc Disc) const
{
	const int32 Index = int32(Disc);
	return Discs.IsValidIndex(Index) ? Discs[Index] : nullptr;
}

void UVornicSceneBuildMenu::SetBar(bool bShowMenu, bool bShowCancel, bool bShowConfirm)
{
	if (bMenuShown == bShowMenu && bCancelShown == bShowCancel && bConfirmShown == bShowConfirm)
	{
		return;
	}
	bMenuShown = bShowMenu;
	bCancelShown = bShowCancel;
	bConfirmShown = bShowConfirm;
	Relayout();
}

void UVornicSceneBuildMenu::SetAnchorShown(bool bShown)
{
	if (bAnchorShown != bShown)
	{
		bAnchorShown = bShown;
		Relayout();
	}
}

void UVornicSceneBuildMenu::SetOpenAmount(float Amount)
{
	// NaN and infinity count as closed. A stored NaN would also differ from every later value,
	// itself included.
	const float Clamped = FMath::IsFinite(Amount) ? FMath::Clamp(Amount, 0.0f, 1.0f) : 0.0f;
	if (Clamped != OpenAmount)
	{
		OpenAmount = Clamped;
		Relayout();
	}
}

void UVornicSceneBuildMenu::SetFace(ESceneBuildDisc Which, const TCHAR* GlyphText)
{
	UVornicSceneBuildDiscButton* Disc = GetDisc(Which);
	const FName Name(GlyphText);
	if (Disc && Disc->GlyphName != Name)
	{
		Disc->SetGlyph(Name);
	}
}

void UVornicSceneBuildMenu::SetMenuOpenFace(bool bOpen)
{
	SetFace(ESceneBuildDisc::Menu, bOpen ? TEXT("chevron-down") : TEXT("align-justify"));
}

void UVornicSceneBuildMenu::SetVisibilityFace(bool bTargetVisible)
{
	// The glyph is the opposite of the target's present state: the crossed-out eye while it is
	// visible.
	SetFace(ESceneBuildDisc::Visibility, bTargetVisible ? TEXT("eye-off") : TEXT("eye"));
}

void UVornicSceneBuildMenu::SetAnchorFace(bool bAnchored)
{
	SetFace(ESceneBuildDisc::Anchor, bAnchored ? TEXT("map-pin-minus") : TEXT("map-pin-plus"));
}

void UVornicSceneBuildMenu::Relayout()
{
	if (Discs.Num() != NumDiscs || Discs.Contains(nullptr))
	{
		return;
	}
	// The bar: the shown discs side by side, centred on the pivot.
	const ESceneBuildDisc BarOrder[] = {ESceneBuildDisc::Cancel, ESceneBuildDisc::Menu, ESceneBuildDisc::Confirm};
	const bool BarShown[] = {bCancelShown, bMenuShown, bConfirmShown};
	const int32 NumShown = int32(bCancelShown) + int32(bMenuShown) + int32(bConfirmShown);
	// Three shown discs give Half 1 and places -1, 0 and 1 steps; two give 0.5 and places -0.5 and
	// 0.5.
	const float Half = float(NumShown - 1) * 0.5f;
	float MenuX = 0.0f;
	int32 Slot = 0;
	for (int32 Index = 0; Index < 3; ++Index)
	{
		UVornicSceneBuildDiscButton* Disc = GetDisc(BarOrder[Index]);
		if (!BarShown[Index])
		{
			Disc->SetVisibility(ESlateVisibility::Collapsed);
			// Slot advances only for shown discs, so a hidden one leaves no gap in the bar.
			continue;
		}
		const float X = (float(Slot) - Half) * DiscStep;
		ShowAt(Disc, FVector2D(X, 0.0f), 1.0f, 1.0f);
		if (BarOrder[Index] == ESceneBuildDisc::Menu)
		{
			// The action row is centred on the menu disc, which is off the middle when only one of
			// its neighbours is shown.
			MenuX = X;
		}
		++Slot;
	}

	// The action row grows out of the menu disc: small and transparent on it while barely open,
	// one step above the bar with full-size discs when open.
	const float Open = bMenuShown ? OpenAmount : 0.0f;
	const int32 FirstAction = int32(ESceneBuildDisc::Visibility);
	// Collapsing the row when it is almost closed keeps invisible discs from taking clicks over
	// the bar.
	if (Open <= 0.01f)
	{
		for (int32 Index = FirstAction; Index < NumDiscs; ++Index)
		{
			Discs[Index]->SetVisibility(ESlateVisibility::Collapsed);
		}
		return;
	}
	// M is the last place in the row, not the number of discs: without the anchor J runs from 0 to
	// 4, which is five discs, and the anchor adds a sixth.
	const int32 M = 4 + (bAnchorShown ? 1 : 0);
	const float HalfRow = float(M) * 0.5f;
	for (int32 Index = FirstAction; Index < NumDiscs; ++Index)
	{
		const int32 J = Index - FirstAction;
		if (J > M)
		{
			Discs[Index]->SetVisibility(ESlateVisibility::Collapsed);
			continue;
		}
		// With Open 0.5 and M 4, the disc at J 0 stands one step left of the menu disc and half a
		// step above it, at scale 0.6 and opacity 0.5.
		const FVector2D Translation((float(J) - HalfRow) * DiscStep * Open + MenuX, -DiscStep * Open);
		ShowAt(Discs[Index], Translation, 0.2f + 0.8f * Open, Open);
	}
}
