/*
 * Offers two cards for a pair of launch modes and reports the chosen one as a bool. Open stores
 * the kind, builds the layout if needed and refills the cards; a click collapses the page and
 * broadcasts the card's value, while the close button broadcasts a cancellation. RebuildCards
 * decides the pair, and BuildCard makes each card and records it in CardButtons, CardTitles and
 * CardValues, where the same index means the same card. The label and card getters search by
 * value, not by position on screen.
 */
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopModeSelect.h"

#include "Components/Border.h"
#include "Components/HorizontalBox.h"
#include "Components/Overlay.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalLaunchCards.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"

void UVornicNewPortalDesktopModeSelect::BuildLayout()
{
	using FStyle = FVornicNewPortalStyle;
	UBorder* Root = NewWidget<UBorder>(TEXT("ModeSelect"));
	UVerticalBox* Column = NewWidget<UVerticalBox>();
	UHorizontalBox* Header = NewWidget<UHorizontalBox>();
	UVerticalBox* TitleColumn = NewWidget<UVerticalBox>();
	SubtitleText = NewText(VornicNewPortalLoc(TEXT("HowWouldYouLikeToOpenThisModel"), TEXT("How would you like to open this model?")), 13.f,
		FStyle::Text6(), TEXT("Regular"), TEXT("ModeSelectSubtitle"));
	CardsBox = NewWidget<UHorizontalBox>(TEXT("ModeSelectCards"));
	CloseButton = CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass(), TEXT("ModeSelectClose"));
	if (!Root || !Column || !Header || !TitleColumn || !SubtitleText || !CardsBox || !CloseButton)
	{
		return;
	}
	WidgetTree->RootWidget = Root;
	Root->SetBrush(FStyle::Plain(FStyle::BgDeep()));
	Root->SetPadding(FMargin(0.f));
	Root->AddChild(Column);
	AddTo(Column, Header, HAlign_Fill, VAlign_Fill, FMargin(26.f, 22.f, 26.f, 22.f));
	AddTo(Header, TitleColumn, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	// "Choose Mode": the mode word in the accent, 7 units from the rest.
	AddTo(TitleColumn,
		NewPatternRow(VornicNewPortalLoc(TEXT("ChooseModeTitle"), TEXT("Choose {0}")), {VornicNewPortalLoc(TEXT("Mode"), TEXT("Mode"))}, 7.f,
			[this](const FString& Piece, bool bIsArgument) { return NewHeading(Piece, 22.f, bIsArgument ? FStyle::Accent() : FStyle::Text()); }),
		HAlign_Left);
	AddTo(TitleColumn, SubtitleText, HAlign_Fill, VAlign_Fill, FMargin(0.f, 4.f, 0.f, 0.f));
	CloseButton->Configure(TEXT("x"), EVornicNewPortalIconButtonVariant::Outlined, 38.f, 18.f, VornicNewPortalLoc(TEXT("Close"), TEXT("Close")));
	// Unlike a picked card, this does not collapse the page; a listener that wants it gone calls
	// Close.
	CloseButton->OnClicked.AddWeakLambda(this, [this]() { OnCancelled.Broadcast(); });
	AddTo(Header, CloseButton, HAlign_Fill, VAlign_Center);
	AddTo(Column, CardsBox, HAlign_Center, VAlign_Center, FMargin(0.f), 1.f);
	// Fills the row for whatever Kind holds at build time, so the getters have cards to look up
	// even before Open.
	RebuildCards();
	SetVisibility(ESlateVisibility::Collapsed);
}

void UVornicNewPortalDesktopModeSelect::Open(EVornicNewPortalModeSelectKind InKind)
{
	Kind = InKind;
	// Built first, so that the build's own collapse cannot hide the page that was just opened.
	EnsureLayoutBuilt();
	if (SubtitleText)
	{
		// Written on every Open, because a page opened before may still hold the other sentence.
		SubtitleText->SetText(FText::FromString(Kind == EVornicNewPortalModeSelectKind::ThreeDOr360
				? VornicNewPortalLoc(TEXT("ThisModelHasMoreThanOneSceneTypePickOneToStart"), TEXT("This model has more than one scene type \u2014 pick one to start."))
				: VornicNewPortalLoc(TEXT("HowWouldYouLikeToOpenThisModel"), TEXT("How would you like to open this model?"))));
	}
	RebuildCards();
	SetVisibility(ESlateVisibility::Visible);
}

void UVornicNewPortalDesktopModeSelect::Close()
{
	SetVisibility(ESlateVisibility::Collapsed);
}

void UVornicNewPortalDesktopModeSelect::RebuildCards()
{
	using FStyle = FVornicNewPortalStyle;
	if (!CardsBox)
	{
		return;
	}
	// The widgets and the three arrays are emptied together; a leftover entry would let a getter
	// return a card of the previous pair.
	CardsBox->ClearChildren();
	CardButtons.Reset();
	CardTitles.Reset();
	CardValues.Reset();
	struct FCard
	{
		const TCHAR* Glyph;
		FString Title;
		FString Description;
		// Sent through OnOptionPicked when the card is clicked. Each pair below has one card with
		// true and one with false, which the lookups by value rely on.
		bool bValue;
	};
	const FCard Desktop{TEXT("monitor"), VornicNewPortalLoc(TEXT("Desktop"), TEXT("Desktop")),
		VornicNewPortalLoc(TEXT("ViewOnThisScreenWithMouseKeyboard"), TEXT("View on this screen with mouse & keyboard")), true};
	const FCard ThreeD{TEXT("box"), VornicNewPortalLoc(TEXT("3D"), TEXT("3D")),
		VornicNewPortalLoc(TEXT("Interactive3DSceneOnYourScreen"), TEXT("Interactive 3D scene on your screen")), true};
	FCard First;
	FCard Second;
	switch (Kind)
	{
	case EVornicNewPortalModeSelectKind::VROrMR:
		// VR comes first here although it reports false: the headset's own mode leads.
		First = {TEXT("rectangle-goggles"), VornicNewPortalLoc(TEXT("VR"), TEXT("VR")),
			VornicNewPortalLoc(TEXT("FullyImmersiveVirtualReality"), TEXT("Fully immersive virtual reality")), false};
		Second = {TEXT("eye-dashed"), VornicNewPortalLoc(TEXT("MR"), TEXT("MR")),
			VornicNewPortalLoc(TEXT("PassthroughMixedRealityView"), TEXT("Passthrough mixed reality view")), true};
		break;
	case EVornicNewPortalModeSelectKind::ThreeDOrAR:
		First = ThreeD;
		Second = {TEXT("scan-box"), VornicNewPortalLoc(TEXT("AR"), TEXT("AR")),
			VornicNewPortalLoc(TEXT("CameraARViewInYourSpace"), TEXT("Camera AR view in your space")), false};
		break;
	case EVornicNewPortalModeSelectKind::DesktopOrVR:
		First = Desktop;
		Second = {TEXT("rectangle-goggles"), VornicNewPortalLoc(TEXT("VR"), TEXT("VR")),
			VornicNewPortalLoc(TEXT("ImmersiveViewOnAConnectedHeadset"), TEXT("Immersive view on a connected headset")), false};
		break;
	// Also taken by a kind without a case of its own, so First and Second are filled on every
	// path.
	default:
		First = ThreeD;
		// The panorama's name is the same in every language.
		Second = {TEXT("orbit"), TEXT("360"), VornicNewPortalLoc(TEXT("Panoramic360ViewOfTheScene"), TEXT("Panoramic 360\u00B0 view of the scene")), false};
		break;
	}
	// Colour follows position, not mode: the first card takes the accent and the second the blue,
	// so VR is accented beside MR but blue beside Desktop. The two 11-unit margins add up to a
	// 22-unit gap.
	AddTo(CardsBox, BuildCard(First.Glyph, First.Title, First.Description, FStyle::Accent(), First.bValue), HAlign_Fill, VAlign_Center,
		FMargin(0.f, 0.f, 11.f, 0.f));
	AddTo(CardsBox, BuildCard(Second.Glyph, Second.Title, Second.Description, FStyle::Blue(), Second.bValue), HAlign_Fill, VAlign_Center,
		FMargin(11.f, 0.f, 0.f, 0.f));
}

// Puts a visible face over a button that takes the clicks, inside a box of fixed width and minimum
// height.
UWidget* UVornicNewPortalDesktopModeSelect::BuildCard(const FName& Glyph, const FString& Title, const FString& Description, const FLinearColor& Color,
	bool bValue)
{
	USizeBox* Box = NewWidget<USizeBox>();
	UOverlay* Layers = NewWidget<UOverlay>();
	UVornicNewPortalTextButton* Target = CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass());
	UBorder* Face = NewPaddedRoundedBorder(Color.CopyWithNewOpacity(0.07f), 20.f, Color.CopyWithNewOpacity(0.35f), 1.5f, FMargin(34.f));
	// Leaves before the card is recorded, so the three arrays stay equally long. The returned Box
	// can be null here.
	if (!Box || !Layers || !Target || !Face)
	{
		return Box;
	}
	Box->SetWidthOverride(340.f);
	Box->SetMinDesiredHeight(220.f);
	Box->AddChild(Layers);
	// The click surface: a label-less ghost button under the card's face.
	Target->CornerRadiusOverride = 20.f;
	Target->Configure(FString(), EVornicNewPortalTextButtonVariant::Ghost, NAME_None, 0.f, 1, FMargin(0.f), 0.f, HAlign_Center, NAME_None);
	// AddLambda has no owner to watch, so the lambda holds a weak pointer and does nothing once
	// the page is gone.
	TWeakObjectPtr<UVornicNewPortalDesktopModeSelect> WeakThis(this);
	Target->OnClicked.AddLambda([WeakThis, bValue]()
	{
		if (UVornicNewPortalDesktopModeSelect* Self = WeakThis.Get())
		{
			// Collapsed before the broadcast, so that a listener that calls Open from the callback
			// keeps the page visible.
			Self->SetVisibility(ESlateVisibility::Collapsed);
			Self->OnOptionPicked.Broadcast(bValue);
		}
	});
	AddTo(Layers, Target);
	// The face lies on top of the button, so it has to let the pointer through or the button would
	// not be hit.
	Face->SetVisibility(ESlateVisibility::HitTestInvisible);
	Face->AddChild(VornicNewPortalLaunchCards::MakeCardContent(WidgetTree, Glyph, 40.f, Color, Title, 19.f, Description, 12.f));
	AddTo(Layers, Face);
	CardButtons.Add(Target);
	CardTitles.Add(Title);
	CardValues.Add(bValue);
	return Box;
}

TArray<FString> UVornicNewPortalDesktopModeSelect::GetCardTitles() const
{
	return CardTitles;
}

int32 UVornicNewPortalDesktopModeSelect::IndexOfValue(bool bValue) const
{
	// Gives INDEX_NONE when no card has the value, which the label getters turn into an empty
	// string through IsValidIndex.
	return CardValues.IndexOfByKey(bValue);
}

FString UVornicNewPortalDesktopModeSelect::GetPrimaryLabel() const
{
	// Primary means the card that reports true, not the first one: for VROrMR this is the MR
	// title, although VR stands before it.
	const int32 Index = IndexOfValue(true);
	return CardTitles.IsValidIndex(Index) ? CardTitles[Index] : FString();
}

FString UVornicNewPortalDesktopModeSelect::GetOtherLabel() const
{
	const int32 Index = IndexOfValue(false);
	return CardTitles.IsValidIndex(Index) ? CardTitles[Index] : FString();
}

UVornicNewPortalTextButton* UVornicNewPortalDesktopModeSelect::GetPrimaryCard() const
{
	// Goes through the same lookup as GetPrimaryLabel, so button and label belong to one card.
	return GetCardButton(IndexOfValue(true));
}

UVornicNewPortalTextButton* UVornicNewPortalDesktopModeSelect::GetOtherCard() const
{
	return GetCardButton(IndexOfValue(false));
}

FString UVornicNewPortalDesktopModeSelect::GetSubtitle() const
{
	// Empty until the layout has been built.
	return SubtitleText ? SubtitleText->GetText().ToString() : FString();
}
