/*
 * Draws an animated loading view: a backdrop with a moving floor grid, a logo that brightens from
 * the bottom up behind a scan line, and a progress row. BuildLayout creates the widgets once, and
 * the setters then store plain values. NativeTick advances the clock and eases the drawn progress
 * towards the target. Both routes end in Refresh, which alone turns the stored state into sizes,
 * opacities, transforms and texts. Any widget may be missing, so Refresh tests each one before
 * using it.
 */
#include "GUI/SceneUI/VornicSceneUILoadingScreen.h"

#include "Components/Border.h"
#include "Components/CanvasPanel.h"
#include "Components/CanvasPanelSlot.h"
#include "Components/HorizontalBox.h"
#include "Components/Image.h"
#include "Components/Overlay.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Engine/Texture2D.h"
#include "GUI/SceneUI/VornicSceneUIStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "Internationalization/StringTable.h"
#include "Widgets/SWidget.h"

#include <cmath>

namespace VornicSceneUILoadingScreenParts
{
	const FName ViewerTextTable(TEXT("/Game/StringTables/NewStrings.NewStrings"));
	constexpr float LogoSide = 190.0f;
	constexpr float TwoPi = 6.28318530718f;

	// A status key's text: the portal's table, then the viewer's (the loading flow's keys), else the key.
	FString LoadingStatusTextOf(const FString& Key)
	{
		FString Text;
		if (VornicNewPortalLocFind(*Key, Text))
		{
			return Text;
		}
		// FindOrLoad may load the table asset during this call. If the load fails or the key is
		// absent, control falls through to the key itself.
		const FStringTableConstPtr Table = FStringTableRegistry::Get().FindOrLoadStringTable(ViewerTextTable, EStringTableLoadingPolicy::FindOrLoad);
		if (Table.IsValid() && Table->GetSourceString(Key, Text))
		{
			return Text;
		}
		return Key;
	}

	// A child placed on a canvas by its bottom centre: (x, y, width, height), y negative upwards.
	UCanvasPanelSlot* PlaceOnStage(UCanvasPanel* Stage, UWidget* Child, float X, float Y, float Width, float Height)
	{
		UCanvasPanelSlot* Placed = Stage && Child ? Stage->AddChildToCanvas(Child) : nullptr;
		if (Placed)
		{
			Placed->SetAnchors(FAnchors(0.5f, 1.0f));
			Placed->SetAlignment(FVector2D(0.5, 1.0));
			Placed->SetAutoSize(false);
			// Both anchors are the same point, so the margin means position and size here, not
			// distances to the edges: Left and Top hold X and Y, Right and Bottom hold Width and
			// Height.
			Placed->SetOffsets(FMargin(X, Y, Width, Height));
		}
		return Placed;
	}

	// Flooring instead of truncating keeps the result in 0 to 1 for negative input too: 2.25 gives
	// 0.25 and -0.25 gives 0.75.
	float FractionOf(float Value) { return Value - std::floor(Value); }
}

// Without a canvas or a column nothing is attached, and the root stays as it was. The backdrop is
// added before the column because later canvas children draw over earlier ones.
void UVornicSceneUILoadingScreen::BuildLayout()
{
	UCanvasPanel* Root = MakeWidget<UCanvasPanel>(TEXT("LoadingCanvas"));
	UVerticalBox* Column = MakeWidget<UVerticalBox>(TEXT("LoadingColumn"));
	if (!Root || !Column)
	{
		return;
	}
	WidgetTree->RootWidget = Root;
	Root->SetVisibility(ESlateVisibility::SelfHitTestInvisible);
	if (UCanvasPanelSlot* BackdropSlot = Root->AddChildToCanvas(BuildBackdrop()))
	{
		BackdropSlot->SetAnchors(FAnchors(0.0f, 0.0f, 1.0f, 1.0f));
		BackdropSlot->SetOffsets(FMargin(0.0f));
	}
	Column->SetVisibility(ESlateVisibility::SelfHitTestInvisible);
	if (UCanvasPanelSlot* ColumnSlot = Root->AddChildToCanvas(Column))
	{
		ColumnSlot->SetAnchors(FAnchors(0.5f, 0.5f));
		ColumnSlot->SetAlignment(FVector2D(0.5, 0.5));
		ColumnSlot->SetAutoSize(true);
	}
	AddTo(Column, BuildLogoStage(), HAlign_Center, VAlign_Top, FMargin(0.0f, 0.0f, 0.0f, 34.0f));
	AddTo(Column, BuildProgress(), HAlign_Center, VAlign_Top);
	// Brings the new widgets in line with progress, status and mode values that were set before
	// the layout existed.
	Refresh();
}

UCanvasPanel* UVornicSceneUILoadingScreen::BuildBackdrop()
{
	UCanvasPanel* Backdrop = MakeWidget<UCanvasPanel>(TEXT("LoadingBackdrop"));
	if (!Backdrop)
	{
		return nullptr;
	}
	Backdrop->SetVisibility(ESlateVisibility::SelfHitTestInvisible);
	// Adds one image to the backdrop and returns its slot, so the caller can adjust the placement
	// or reach the image through Content. A missing texture still yields an image. Call order is
	// paint order: base, grid, fade, glow.
	auto AddImage = [this, Backdrop](const TCHAR* Name, UTexture2D* Texture, const FAnchors& Anchors) -> UCanvasPanelSlot* {
		UImage* Image = MakeWidget<UImage>(Name);
		if (!Image)
		{
			return nullptr;
		}
		Image->SetVisibility(ESlateVisibility::HitTestInvisible);
		if (Texture)
		{
			Image->SetBrushFromTexture(Texture);
		}
		UCanvasPanelSlot* Placed = Backdrop->AddChildToCanvas(Image);
		if (Placed)
		{
			Placed->SetAnchors(Anchors);
			Placed->SetOffsets(FMargin(0.0f));
		}
		return Placed;
	};
	AddImage(TEXT("LoadingBase"), FVornicSceneUIStyle::MakeLoaderBackdropTexture(512), FAnchors(0.0f, 0.0f, 1.0f, 1.0f));

	// The grid's motion is drawn in advance as eight phases, 0 to 0.875 in steps of 0.125. The
	// list is emptied first so that building again does not append a second set. A phase that
	// fails is left out, so users of the list must go by its real length.
	GridFrames.Reset();
	for (int32 Frame = 0; Frame < 8; ++Frame)
	{
		if (UTexture2D* Texture = FVornicSceneUIStyle::MakeFloorGridTexture(float(Frame) * 0.125f, 512, 256))
		{
			GridFrames.Add(Texture);
		}
	}
	if (UCanvasPanelSlot* GridSlot = AddImage(TEXT("LoadingFloorGrid"), GridFrames.IsEmpty() ? nullptr : GridFrames[0], FAnchors(0.0f, 0.48f, 1.0f, 1.0f)))
	{
		// Kept so that Refresh can swap the frames; it stays unset if the image could not be made.
		GridImage = Cast<UImage>(GridSlot->Content);
	}
	AddImage(TEXT("LoadingFloorFade"),
		FVornicSceneUIStyle::MakeVerticalGradientTexture(FLinearColor(0.027f, 0.031f, 0.035f, 0.0f), FLinearColor(0.027f, 0.031f, 0.035f, 0.82f)),
		FAnchors(0.0f, 0.74f, 1.0f, 1.0f));
	if (UCanvasPanelSlot* GlowSlot = AddImage(TEXT("LoadingGlow"), FVornicSceneUIStyle::MakeRadialGlowTexture(FVornicNewPortalStyle::AccentA(0.12f), 128), FAnchors(0.5f, 0.34f)))
	{
		GlowSlot->SetAlignment(FVector2D(0.5, 0.5));
		// The helper's zero offsets would give a point-anchored slot no size. Auto size makes the
		// slot follow the 520 by 520 desired size set below.
		GlowSlot->SetAutoSize(true);
		if (UImage* Glow = Cast<UImage>(GlowSlot->Content))
		{
			Glow->SetDesiredSizeOverride(FVector2D(520.0, 520.0));
		}
	}
	return Backdrop;
}

// Stacks the halo, a dim logo, a clipped bright logo and the scan line on a square stage, in that
// paint order. LogoHeight and LogoBottom are stored for Refresh, which has to place the reveal
// edge and the scan line in the same coordinates.
UWidget* UVornicSceneUILoadingScreen::BuildLogoStage()
{
	using namespace VornicSceneUILoadingScreenParts;
	USizeBox* StageBox = MakeWidget<USizeBox>(TEXT("LogoWobble"));
	UCanvasPanel* Stage = MakeWidget<UCanvasPanel>(TEXT("LogoStage"));
	if (!StageBox || !Stage)
	{
		return nullptr;
	}
	StageBox->SetWidthOverride(StageSize);
	StageBox->SetHeightOverride(StageSize);
	StageBox->SetVisibility(ESlateVisibility::SelfHitTestInvisible);
	Stage->SetVisibility(ESlateVisibility::SelfHitTestInvisible);
	StageBox->AddChild(Stage);
	LogoWobble = StageBox;

	UTexture2D* Logo = FVornicNewPortalIcons::BrandedLogo(GetWorld());
	float W = LogoSide;
	float H = LogoSide;
	// Fits the logo into a 190 unit square by its longer side. A 400 by 200 texture has aspect 2
	// and becomes 190 by 95; a 100 by 200 one becomes 95 by 190. The height test prevents a
	// division by zero, and without a logo the full square is used.
	if (Logo && Logo->GetSizeY() >= 1)
	{
		const float Aspect = float(Logo->GetSizeX()) / float(Logo->GetSizeY());
		if (Aspect >= 1.0f)
		{
			H = LogoSide / Aspect;
		}
		else
		{
			W = LogoSide * Aspect;
		}
	}
	LogoHeight = H;
	// The gap below a vertically centred logo. Stage positions count upwards from the bottom as
	// negative y, hence the minus sign wherever this is used.
	LogoBottom = (StageSize - H) * 0.5f;

	auto LogoImage = [this, Logo, W, H](const TCHAR* Name, const FLinearColor& Tint) -> UImage* {
		UImage* Image = MakeWidget<UImage>(Name);
		if (!Image)
		{
			return nullptr;
		}
		Image->SetVisibility(ESlateVisibility::HitTestInvisible);
		if (Logo)
		{
			Image->SetBrushFromTexture(Logo);
		}
		Image->SetDesiredSizeOverride(FVector2D(W, H));
		Image->SetColorAndOpacity(Tint);
		return Image;
	};

	UImage* Halo = MakeWidget<UImage>(TEXT("LogoHalo"));
	if (Halo)
	{
		Halo->SetVisibility(ESlateVisibility::HitTestInvisible);
		if (UTexture2D* HaloTexture = FVornicSceneUIStyle::MakeRadialGlowTexture(FVornicNewPortalStyle::AccentA(0.28f), 128))
		{
			Halo->SetBrushFromTexture(HaloTexture);
		}
		// The halo's centre lies 0.95 H above its lower edge, so this offset puts it 18 units
		// above the logo's centre: -0.45 H + 18 + 0.95 H = 0.5 H + 18.
		PlaceOnStage(Stage, Halo, 0.0f, -(LogoBottom - 0.45f * H + 18.0f), 1.9f * W, 1.9f * H);
	}
	PlaceOnStage(Stage, LogoImage(TEXT("LogoDim"), FLinearColor(0.30f, 0.31f, 0.34f, 0.30f)), 0.0f, -LogoBottom, W, H);

	RevealBox = MakeWidget<USizeBox>(TEXT("LogoReveal"));
	UCanvasPanel* RevealCanvas = MakeWidget<UCanvasPanel>(TEXT("LogoRevealCanvas"));
	if (RevealBox && RevealCanvas)
	{
		RevealBox->SetVisibility(ESlateVisibility::HitTestInvisible);
		RevealBox->AddChild(RevealCanvas);
		// The bright logo keeps its full size and is pinned to the bottom of the reveal canvas, so
		// it covers the dim copy exactly. Growing the box uncovers more of it without stretching
		// it.
		PlaceOnStage(RevealCanvas, LogoImage(TEXT("LogoBright"), FLinearColor::White), 0.0f, 0.0f, W, H);
		// The starting height of 6 percent equals the smallest reveal that Refresh uses for known
		// progress.
		PlaceOnStage(Stage, RevealBox, 0.0f, -LogoBottom, W, 0.06f * H);
	}

	ScanLineBox = MakeWidget<USizeBox>(TEXT("ScanLineBox"));
	UOverlay* ScanOverlay = MakeWidget<UOverlay>(TEXT("ScanLineOverlay"));
	UImage* ScanGlow = MakeWidget<UImage>(TEXT("ScanGlow"));
	USizeBox* LineBox = MakeWidget<USizeBox>(TEXT("ScanLineHeight"));
	ScanLine = MakeWidget<UImage>(TEXT("ScanLine"));
	if (ScanLineBox && ScanOverlay && ScanGlow && LineBox && ScanLine)
	{
		ScanLineBox->SetVisibility(ESlateVisibility::HitTestInvisible);
		ScanLineBox->AddChild(ScanOverlay);
		if (UTexture2D* GlowTexture = FVornicSceneUIStyle::MakeScanGlowTexture(FVornicNewPortalStyle::AccentA(0.75f), 64, 64))
		{
			ScanGlow->SetBrushFromTexture(GlowTexture);
		}
		AddTo(ScanOverlay, ScanGlow);
		const FLinearColor Hi = FVornicNewPortalStyle::AccentHi();
		if (UTexture2D* LineTexture = FVornicSceneUIStyle::MakeHorizontalGradientTexture(FLinearColor(Hi.R, Hi.G, Hi.B, 0.0f), Hi, FLinearColor(Hi.R, Hi.G, Hi.B, 0.0f)))
		{
			ScanLine->SetBrushFromTexture(LineTexture);
		}
		LineBox->SetHeightOverride(2.0f);
		LineBox->AddChild(ScanLine);
		// The line's top edge sits 12.16 below the top of the 38 unit box, which is 25.84 above
		// its bottom. Refresh subtracts that 25.84, so a change to this padding or to the box
		// height must be carried over there.
		AddTo(ScanOverlay, LineBox, HAlign_Fill, VAlign_Top, FMargin(0.0f, 12.16f, 0.0f, 0.0f));
		PlaceOnStage(Stage, ScanLineBox, 0.0f, -LogoBottom, 250.0f, 38.0f);
	}
	return StageBox;
}

UWidget* UVornicSceneUILoadingScreen::BuildProgress()
{
	USizeBox* Block = MakeWidget<USizeBox>(TEXT("LoadingProgress"));
	UVerticalBox* Column = MakeWidget<UVerticalBox>(TEXT("LoadingProgressColumn"));
	USizeBox* TrackBox = MakeWidget<USizeBox>(TEXT("BarTrackBox"));
	UBorder* Track = NewRoundedBorder(FVornicNewPortalStyle::Well(), 3.0f, FLinearColor::Transparent, 0.0f, TEXT("BarTrack"));
	BarFill = MakeWidget<USizeBox>(TEXT("BarFill"));
	UBorder* Fill = NewRoundedBorder(FVornicNewPortalStyle::Accent(), 3.0f, FLinearColor::Transparent, 0.0f, TEXT("BarFillColor"));
	UHorizontalBox* StatusRow = MakeWidget<UHorizontalBox>(TEXT("LoadingStatusRow"));
	USizeBox* DotBox = MakeWidget<USizeBox>(TEXT("StatusDotBox"));
	StatusDot = NewRoundedBorder(FVornicNewPortalStyle::Accent(), 3.0f, FLinearColor::Transparent, 0.0f, TEXT("StatusDot"));
	StatusLabel = NewMonoText(CurrentStatus(), 12.0f, FVornicNewPortalStyle::Text5(), TEXT("StatusLabel"));
	PercentLabel = NewMonoText(TEXT("0%"), 12.0f, FVornicNewPortalStyle::Accent(), TEXT("PercentLabel"));
	// The parts are wired together only when all of them exist; otherwise the bare block is
	// returned, which may itself be null.
	if (!Block || !Column || !TrackBox || !Track || !BarFill || !Fill || !StatusRow || !DotBox || !StatusDot || !StatusLabel || !PercentLabel)
	{
		return Block;
	}
	Block->SetWidthOverride(BarWidth);
	Block->SetVisibility(ESlateVisibility::SelfHitTestInvisible);
	Block->AddChild(Column);
	TrackBox->SetWidthOverride(BarWidth);
	TrackBox->SetHeightOverride(6.0f);
	TrackBox->AddChild(Track);
	// Left alignment lets the fill keep its own width and grow from the left edge. Filling
	// horizontally would stretch it over the track whatever width Refresh sets.
	Track->SetHorizontalAlignment(HAlign_Left);
	Track->SetVerticalAlignment(VAlign_Fill);
	Track->SetVisibility(ESlateVisibility::HitTestInvisible);
	BarFill->SetWidthOverride(0.0f);
	BarFill->SetHeightOverride(6.0f);
	BarFill->AddChild(Fill);
	Track->SetContent(BarFill);
	AddTo(Column, TrackBox);

	DotBox->SetWidthOverride(6.0f);
	DotBox->SetHeightOverride(6.0f);
	DotBox->AddChild(StatusDot);
	AddTo(StatusRow, DotBox, HAlign_Left, VAlign_Center, FMargin(0.0f, 0.0f, 9.0f, 0.0f));
	AddTo(StatusRow, StatusLabel, HAlign_Fill, VAlign_Center, FMargin(0.0f), 1.0f);
	AddTo(StatusRow, PercentLabel, HAlign_Right, VAlign_Center);
	for (UWidget* Part : {static_cast<UWidget*>(StatusRow), static_cast<UWidget*>(StatusDot), static_cast<UWidget*>(StatusLabel), static_cast<UWidget*>(PercentLabel)})
	{
		Part->SetVisibility(ESlateVisibility::HitTestInvisible);
	}
	AddTo(Column, StatusRow, HAlign_Fill, VAlign_Top, FMargin(0.0f, 13.0f, 0.0f, 0.0f));
	return Block;
}

// Moves the drawn progress towards the target in frame-sized steps. This is the one place where
// DisplayedProgress changes; SetProgress moves only the target.
void UVornicSceneUILoadingScreen::NativeTick(const FGeometry& MyGeometry, float InDeltaTime)
{
	Super::NativeTick(MyGeometry, InDeltaTime);
	// A NaN, infinite or negative frame time counts as zero, since one bad value added to AnimTime
	// would spoil every later animation phase.
	const float Delta = FMath::IsFinite(InDeltaTime) ? FMath::Max(0.0f, InDeltaTime) : 0.0f;
	AnimTime += Delta;
	// Large gaps close fast and the last percent slowly; a fall of more than 5 jumps.
	if (DisplayedProgress - 5.0f > TargetProgress)
	{
		DisplayedProgress = TargetProgress;
	}
	else
	{
		const float Gap = TargetProgress - DisplayedProgress;
		// Easing only closes part of the gap each frame. Within 0.0001 the value snaps to the
		// target, because the floored percentage would otherwise rest at 99% just short of 100.
		if (Gap * Gap < 1e-8f)
		{
			DisplayedProgress = TargetProgress;
		}
		else
		{
			// With a gap of 50 the speed is 9.5, so a 0.02 s frame closes 19 percent of it, 9.5
			// points. With a gap of 1 the speed is 3.62. The frame time is capped at 0.05 s so
			// that a hitch does not make the bar leap.
			const float Speed = FMath::Abs(Gap) * 0.12f + 3.5f;
			DisplayedProgress += Gap * FMath::Clamp(FMath::Min(Delta, 0.05f) * Speed, 0.0f, 1.0f);
		}
	}
	Refresh();
}

void UVornicSceneUILoadingScreen::SetProgress(float Percent)
{
	// The comparisons in a clamp do not reliably catch NaN, so non-finite input is turned into 0
	// first.
	TargetProgress = FMath::IsFinite(Percent) ? FMath::Clamp(Percent, 0.0f, 100.0f) : 0.0f;
	Refresh();
}

// Text with a space is shown as it stands, and text without one is tried as a string table key. An
// empty string brings back the stage texts chosen from the progress.
void UVornicSceneUILoadingScreen::SetStatusText(const FString& Text)
{
	StatusText = Text;
	Refresh();
}

// The counts appear only after a non-empty status text; the built-in stage texts do not carry
// them. A total of zero or less hides them.
void UVornicSceneUILoadingScreen::SetItemCounts(int32 Done, int32 Total, const FString& ItemName)
{
	LoadedItems = Done;
	TotalItems = Total;
	CurrentItemName = ItemName;
	Refresh();
}

void UVornicSceneUILoadingScreen::SetIndeterminate(bool bInIndeterminate)
{
	bIndeterminate = bInIndeterminate;
	Refresh();
}

FString UVornicSceneUILoadingScreen::GetShownItems() const
{
	if (TotalItems <= 0)
	{
		return FString();
	}
	// With 3, 12 and "Roof" this gives "3 / 12 Roof"; without an item name it stops after the
	// total.
	FString Items = FString::Printf(TEXT("%d / %d"), LoadedItems, TotalItems);
	if (!CurrentItemName.IsEmpty())
	{
		Items += TEXT(" ") + CurrentItemName;
	}
	return Items;
}

FString UVornicSceneUILoadingScreen::CurrentStatus() const
{
	using namespace VornicSceneUILoadingScreenParts;
	if (!StatusText.IsEmpty())
	{
		// A one-word message takes the lookup path as well and comes back unchanged when neither
		// table knows it.
		FString Line = StatusText.Contains(TEXT(" ")) ? StatusText : LoadingStatusTextOf(StatusText);
		const FString Items = GetShownItems();
		if (!Items.IsEmpty())
		{
			Line += TEXT("  ") + Items;
		}
		return Line;
	}
	// Ready is withheld in indeterminate mode, where the stored progress says nothing about
	// completion. From 99.5 on it can stand beside a percentage that still reads 99%.
	if (!bIndeterminate && DisplayedProgress >= 99.5f)
	{
		return VornicNewPortalLoc(TEXT("LoaderReady"), TEXT("Ready"));
	}
	// Quarters of the drawn progress: 24.9 gives case 0, 25 gives case 1, 60 gives case 2. The
	// clamp holds 100, which would give 4, in the last case.
	switch (FMath::Clamp(int32(DisplayedProgress / 25.0f), 0, 3))
	{
	case 0:
		return VornicNewPortalLoc(TEXT("LoaderPreparing"), TEXT("Preparing scene"));
	case 1:
		return VornicNewPortalLoc(TEXT("LoaderGeometry"), TEXT("Loading geometry"));
	case 2:
		return VornicNewPortalLoc(TEXT("LoaderTextures"), TEXT("Streaming textures"));
	default:
		return VornicNewPortalLoc(TEXT("LoaderFinalizing"), TEXT("Finalizing"));
	}
}

FString UVornicSceneUILoadingScreen::GetShownStatus() const
{
	// Reads the label rather than working the status out again, so the result is the text last put
	// on screen.
	return StatusLabel ? StatusLabel->GetText().ToString() : FString();
}

FString UVornicSceneUILoadingScreen::GetShownPercent() const
{
	// Empty in indeterminate mode, because Refresh collapses the label there but leaves its old
	// text in place.
	return PercentLabel && PercentLabel->IsVisible() ? PercentLabel->GetText().ToString() : FString();
}

void UVornicSceneUILoadingScreen::Refresh()
{
	using namespace VornicSceneUILoadingScreenParts;
	if (GridImage && !GridFrames.IsEmpty())
	{
		const int32 Count = GridFrames.Num();
		// One pass over the frames takes 1.8 s. With 8 frames and AnimTime 2.25, the fraction is
		// 0.25 and the index 2. The double modulo keeps the index inside the array.
		const int32 Index = (int32(float(Count) * FractionOf(AnimTime / 1.8f)) % Count + Count) % Count;
		UTexture2D* Frame = GridFrames[Index];
		if (Frame && GridImage->GetBrush().GetResourceObject() != Frame)
		{
			// Copying the current brush and exchanging only its resource keeps the other brush
			// settings.
			FSlateBrush Brush = GridImage->GetBrush();
			Brush.SetResourceObject(Frame);
			GridImage->SetBrush(Brush);
		}
	}
	// Indeterminate mode swings the reveal between 0.08 and 0.94 of the logo height every 2.8 s.
	// Otherwise it follows the progress but never drops below 0.06, so a strip of bright logo
	// shows even at 0.
	const float Reveal = bIndeterminate ? (std::sin(TwoPi * AnimTime / 2.8f) * 0.5f + 0.5f) * 0.86f + 0.08f
										: (DisplayedProgress > 6.0f ? DisplayedProgress / 100.0f : 0.06f);
	const float RevealHeight = Reveal * (LogoHeight > 0.0f ? LogoHeight : LogoSide);
	if (RevealBox)
	{
		if (UCanvasPanelSlot* RevealSlot = Cast<UCanvasPanelSlot>(RevealBox->Slot))
		{
			// Only the height changes. The slot is aligned by its bottom edge, so the box grows
			// upwards.
			RevealSlot->SetSize(FVector2D(RevealSlot->GetSize().X, RevealHeight));
		}
		// Only the revealed part of the bright logo shows.
		RevealBox->SetClipping(EWidgetClipping::ClipToBounds);
	}
	if (ScanLineBox)
	{
		if (UCanvasPanelSlot* LineSlot = Cast<UCanvasPanelSlot>(ScanLineBox->Slot))
		{
			// Puts the line's top edge on the upper edge of the revealed part, whatever the reveal
			// height.
			LineSlot->SetPosition(FVector2D(0.0, -(RevealHeight + LogoBottom - 25.84f)));
		}
	}
	if (ScanLine)
	{
		ScanLine->SetRenderOpacity((std::sin(TwoPi * AnimTime / 1.1f) * 0.5f + 0.5f) * 0.35f + 0.55f);
	}
	if (StatusDot)
	{
		StatusDot->SetRenderOpacity((std::sin(TwoPi * AnimTime / 1.2f) * 0.5f + 0.5f) * 0.35f + 0.55f);
	}
	if (LogoWobble)
	{
		// The swing reaches 0.279 radians, about 16 degrees, either way in 5.5 s. Its cosine
		// narrows the logo to about 0.96 of its width, and a slight shear that changes sign with
		// the swing makes it look like a turn.
		const float Swing = std::sin(TwoPi * AnimTime / 5.5f) * 0.27925268f;
		LogoWobble->SetRenderTransform(FWidgetTransform(FVector2D(0.0, 0.0), FVector2D(std::cos(Swing), 1.0), FVector2D(0.0, 0.1 * Swing), 0.0f));
	}
	if (BarFill)
	{
		if (bIndeterminate)
		{
			BarFill->SetWidthOverride(152.0f);
			// The block starts a full width left of the track and travels 532 units in 1.4 s; half
			// way through it stands at 114. Render translation moves the drawing without a new
			// layout.
			BarFill->SetRenderTranslation(FVector2D(FractionOf(AnimTime / 1.4f) * 532.0f - 152.0f, 0.0));
		}
		else
		{
			BarFill->SetWidthOverride(DisplayedProgress * BarWidth / 100.0f);
			// Clears the sweep's last offset, which would otherwise leave the bar shifted after a
			// switch back to known progress.
			BarFill->SetRenderTranslation(FVector2D(0.0, 0.0));
		}
		// The sweeping block is cut at the track's ends.
		if (UWidget* Track = BarFill->GetParent())
		{
			Track->SetClipping(EWidgetClipping::ClipToBounds);
		}
	}
	// The percentage is the drawn progress, so it agrees with the bar and the logo; texts are set
	// only when they change.
	if (PercentLabel)
	{
		PercentLabel->SetVisibility(bIndeterminate ? ESlateVisibility::Collapsed : ESlateVisibility::HitTestInvisible);
		if (!bIndeterminate)
		{
			const FString Percent = FString::Printf(TEXT("%d%%"), FMath::FloorToInt(DisplayedProgress));
			if (!PercentLabel->GetText().ToString().Equals(Percent, ESearchCase::CaseSensitive))
			{
				PercentLabel->SetText(FText::FromString(Percent));
			}
		}
	}
	if (StatusLabel)
	{
		const FString Status = CurrentStatus();
		if (!StatusLabel->GetText().ToString().Equals(Status, ESearchCase::CaseSensitive))
		{
			StatusLabel->SetText(FText::FromString(Status));
		}
	}
}
