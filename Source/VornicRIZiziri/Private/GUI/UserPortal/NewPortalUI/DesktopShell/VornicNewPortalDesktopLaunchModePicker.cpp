/*
 * Asks whether a model should open on the desktop or in VR and reports the answer as a portal
 * event. BuildLayout makes two cards through BuildModeCard, which hands each card's button back
 * through a reference so that the click handlers can be bound. Each handler broadcasts its event
 * name together with PendingPayload and then collapses the page. The page is built collapsed and
 * nothing here shows it, so its owner makes it visible and has to have PendingPayload ready before
 * a card is clicked.
 */
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopLaunchModePicker.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/ButtonSlot.h"
#include "Components/HorizontalBox.h"
#include "Components/Image.h"
#include "Components/Overlay.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalLaunchCards.h"

namespace VornicNewPortalLaunchModePickerImpl
{
	// Per channel: Keep of the page's deep background and the rest of the card's colour, opaque.
	FLinearColor MixWithDeep(const FLinearColor& Color, float Keep)
	{
		const FLinearColor Deep = FVornicNewPortalStyle::BgDeep();
		// With a channel of 0.0 in the background and 1.0 in the colour, Keep 0.93 gives 0.07.
		// Alpha is fixed at 1, so what lies behind the card does not show through its fill.
		return FLinearColor(Deep.R * Keep + Color.R * (1.f - Keep), Deep.G * Keep + Color.G * (1.f - Keep), Deep.B * Keep + Color.B * (1.f - Keep), 1.f);
	}
}

void UVornicNewPortalDesktopLaunchModePicker::BuildLayout()
{
	using FStyle = FVornicNewPortalStyle;
	UOverlay* Root = NewWidget<UOverlay>(TEXT("LaunchModePicker"));
	UBorder* Back = NewWidget<UBorder>();
	UVerticalBox* Page = NewWidget<UVerticalBox>();
	UVerticalBox* Content = NewWidget<UVerticalBox>();
	UHorizontalBox* Cards = NewWidget<UHorizontalBox>(TEXT("LaunchModeCards"));
	CloseButton = CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass(), TEXT("LaunchModeClose"));
	if (!Root || !Back || !Page || !Content || !Cards || !CloseButton)
	{
		return;
	}
	WidgetTree->RootWidget = Root;
	Back->SetBrush(FStyle::Plain(FStyle::BgDeep()));
	AddTo(Root, Back);
	// The page's column, centred both ways in the window.
	AddTo(Root, Page, HAlign_Center, VAlign_Center, FMargin(20.f));
	AddTo(Page, Content, HAlign_Center, VAlign_Center);
	// Added last, so it lies above the backdrop and the page column and gets the pointer first.
	AddTo(Root, CloseButton, HAlign_Right, VAlign_Top, FMargin(0.f, 22.f, 26.f, 0.f));
	CloseButton->Configure(TEXT("x"), EVornicNewPortalIconButtonVariant::Outlined, 38.f, 18.f, VornicNewPortalLoc(TEXT("Close"), TEXT("Close")));
	// Closing without a choice only hides the page: no event is sent and PendingPayload keeps its
	// value.
	CloseButton->OnClicked.AddWeakLambda(this, [this]() { SetVisibility(ESlateVisibility::Collapsed); });

	// "Choose Mode": the mode word in the accent, 9 units from the rest.
	AddTo(Content,
		NewPatternRow(VornicNewPortalLoc(TEXT("ChooseModeTitle"), TEXT("Choose {0}")), {VornicNewPortalLoc(TEXT("Mode"), TEXT("Mode"))}, 9.f,
			[this](const FString& Piece, bool bIsArgument) { return NewHeading(Piece, 24.f, bIsArgument ? FStyle::Accent() : FStyle::Text()); }),
		HAlign_Center);
	AddTo(Content, NewText(VornicNewPortalLoc(TEXT("HowWouldYouLikeToOpenThisModel"), TEXT("How would you like to open this model?")), 14.f, FStyle::Text6()),
		HAlign_Center, VAlign_Fill, FMargin(0.f, 7.f, 0.f, 34.f));
	AddTo(Content, Cards, HAlign_Center);
	AddTo(Cards,
		BuildModeCard(VornicNewPortalLoc(TEXT("Desktop"), TEXT("Desktop")),
			VornicNewPortalLoc(TEXT("ViewOnThisScreenWithMouseKeyboard"), TEXT("View on this screen with mouse & keyboard")), TEXT("monitor"), FStyle::Accent(),
			DesktopButton),
		HAlign_Fill, VAlign_Center, FMargin(0.f, 0.f, 11.f, 0.f));
	AddTo(Cards,
		BuildModeCard(VornicNewPortalLoc(TEXT("VR"), TEXT("VR")),
			VornicNewPortalLoc(TEXT("ImmersiveViewOnAConnectedHeadset"), TEXT("Immersive view on a connected headset")), TEXT("rectangle-goggles"), FStyle::Blue(),
			VRButton),
		HAlign_Fill, VAlign_Center, FMargin(11.f, 0.f, 0.f, 0.f));
	// BuildModeCard leaves the button null when it cannot be created, hence the check before each
	// binding.
	if (DesktopButton)
	{
		DesktopButton->OnClicked.AddDynamic(this, &UVornicNewPortalDesktopLaunchModePicker::HandleDesktopPicked);
	}
	if (VRButton)
	{
		VRButton->OnClicked.AddDynamic(this, &UVornicNewPortalDesktopLaunchModePicker::HandleVRPicked);
	}
	SetVisibility(ESlateVisibility::Collapsed);
}

// Stacks a soft glow under a fixed-width button and returns the stack. OutButton is written before
// the null check, so after a failed creation the caller can receive a null button, a null widget
// or both.
UWidget* UVornicNewPortalDesktopLaunchModePicker::BuildModeCard(const FString& Title, const FString& Description, const FName& Glyph, const FLinearColor& Color,
	UButton*& OutButton)
{
	using namespace VornicNewPortalLaunchModePickerImpl;
	UOverlay* Layers = NewWidget<UOverlay>();
	UImage* Glow = NewWidget<UImage>();
	USizeBox* Box = NewWidget<USizeBox>();
	OutButton = NewWidget<UButton>();
	if (!Layers || !Glow || !Box || !OutButton)
	{
		return Layers;
	}
	MakeTouchScrollFriendly(OutButton);
	// The fills are mixed opaque rather than drawn translucent, because the glow lies directly
	// beneath the button and would otherwise tint its face. The first fill keeps 93% of the
	// background and the other two 88%, which brings the card's colour out a little more.
	OutButton->SetStyle(FVornicNewPortalStyle::ButtonStyle(MixWithDeep(Color, 0.93f), MixWithDeep(Color, 0.88f), MixWithDeep(Color, 0.88f), 20.f,
		Color.CopyWithNewOpacity(0.35f), Color, 1.5f));
	OutButton->AddChild(VornicNewPortalLaunchCards::MakeCardContent(WidgetTree, Glyph, 38.f, Color, Title, 16.f, Description, 11.f));
	// The content's slot exists only after AddChild, and there is no child at all if the content
	// could not be made.
	if (UButtonSlot* Slot = Cast<UButtonSlot>(OutButton->GetChildAt(0) ? OutButton->GetChildAt(0)->Slot : nullptr))
	{
		Slot->SetPadding(FMargin(34.f));
		Slot->SetHorizontalAlignment(HAlign_Fill);
		Slot->SetVerticalAlignment(VAlign_Center);
	}
	Box->SetWidthOverride(340.f);
	Box->SetMinDesiredHeight(200.f);
	Box->AddChild(OutButton);
	FSlateBrush GlowBrush = FVornicNewPortalStyle::Glow(Color.CopyWithNewOpacity(0.22f));
	// A zero image size gives the glow no desired size of its own, so the card's box alone decides
	// how large the stack is.
	GlowBrush.ImageSize = FVector2D(0.0, 0.0);
	Glow->SetBrush(GlowBrush);
	Glow->SetVisibility(ESlateVisibility::HitTestInvisible);
	// Negative margins let the glow spill past the card: 14 units on either side, 6 above and 26
	// below, so it leans downward like a shadow.
	AddTo(Layers, Glow, HAlign_Fill, VAlign_Fill, FMargin(-14.f, -6.f, -14.f, -26.f));
	AddTo(Layers, Box);
	return Layers;
}

void UVornicNewPortalDesktopLaunchModePicker::HandleDesktopPicked()
{
	// Listeners run while the page is still showing; it collapses after they return.
	OnPortalEvent.Broadcast(TEXT("Launch.Mode.Desktop"), PendingPayload);
	SetVisibility(ESlateVisibility::Collapsed);
}

void UVornicNewPortalDesktopLaunchModePicker::HandleVRPicked()
{
	OnPortalEvent.Broadcast(TEXT("Launch.Mode.VR"), PendingPayload);
	SetVisibility(ESlateVisibility::Collapsed);
}
