/*
 * Shows the profile editor and the avatar chooser as one modal card over a full-screen background.
 * The setters store account name, photo and avatar lists and forward them to the inner panel once
 * it exists; BuildLayout pushes the stored values into the panel it creates, so data may arrive
 * before or after the first Open. Open picks the mode by switching panel sections, title and
 * footer. Panel events are passed on unchanged, while saving only raises OnSaveRequested and
 * closes, leaving the storing to the listener.
 */
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopProfileModal.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/HorizontalBox.h"
#include "Components/ScrollBox.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalClickProxy.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalPress.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "Input/Events.h"
#include "VornicNewPortalButtonLooks.h"

// Panel is null until BuildLayout has run. The name is stored first, so a call made before that is
// not lost: BuildLayout reads DisplayName when it creates the panel. The photo and avatar setters
// follow the same pattern.
void UVornicNewPortalDesktopProfileModal::SetAccount(const FString& Name)
{
	DisplayName = Name;
	if (Panel)
	{
		Panel->SetAccount(DisplayName);
	}
}

void UVornicNewPortalDesktopProfileModal::SetUserPhoto(UTexture2D* Photo)
{
	CachedPhoto = Photo;
	if (Panel)
	{
		Panel->SetPhoto(Photo);
	}
}

void UVornicNewPortalDesktopProfileModal::SetProfileAvatars(const TArray<FVornicNewPortalAvatarOption>& Avatars,
	const TArray<FVornicNewPortalAvatarOption>& LeftHands, const TArray<FVornicNewPortalAvatarOption>& RightHands)
{
	AvatarOptions = Avatars;
	LeftHandOptions = LeftHands;
	RightHandOptions = RightHands;
	if (Panel)
	{
		Panel->SetAvatars(AvatarOptions);
		Panel->SetLeftHands(LeftHandOptions);
		Panel->SetRightHands(RightHandOptions);
	}
}

void UVornicNewPortalDesktopProfileModal::Open(EVornicNewPortalProfileModalMode InMode)
{
	// Must come first: the title, panel and footer used below are created by BuildLayout, which
	// also ends by collapsing the modal. Building later would undo the SetVisibility at the end of
	// this function.
	EnsureLayoutBuilt();
	Mode = InMode;
	const bool bEdit = Mode == EVornicNewPortalProfileModalMode::EditProfile;
	if (TitleText)
	{
		TitleText->SetText(FText::FromString(bEdit ? VornicNewPortalLoc(TEXT("EditProfile"), TEXT("Edit profile")) : VornicNewPortalLoc(TEXT("Avatar"), TEXT("Avatar"))));
	}
	if (Panel)
	{
		// The two flags are opposites, so one group of sections shows at a time: edit mode passes
		// true, false and avatar mode passes false, true.
		Panel->SetSections(bEdit, !bEdit);
	}
	if (FooterRow)
	{
		// Avatar mode has no Cancel or Save row; there the header's close button or a press
		// outside the card ends the dialog.
		FooterRow->SetVisibility(bEdit ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
	}
	SetVisibility(ESlateVisibility::Visible);
}

void UVornicNewPortalDesktopProfileModal::SaveChanges()
{
	// Listeners run while the modal is still open and its panel still holds the edited values;
	// closing comes afterwards. Cancel calls Close alone, so it raises no save request.
	OnSaveRequested.Broadcast();
	Close();
}

FReply UVornicNewPortalDesktopProfileModal::NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent)
{
	(void)InGeometry;
	if (DialogFrame)
	{
		// CloseOnClickOutside is asked only for a press that really lies outside the card, since
		// the left operand is tested first.
		if (VornicNewPortalPress::IsOutside(*DialogFrame, InMouseEvent) && CloseOnClickOutside())
		{
			Close();
		}
	}
	// Handled even when nothing closes, so a press on the background or on an empty part of the
	// card does not travel on to a parent widget.
	return FReply::Handled();
}

void UVornicNewPortalDesktopProfileModal::BuildLayout()
{
	UBorder* Scrim = NewWidget<UBorder>(TEXT("ProfileModalScrim"));
	USizeBox* Size = NewWidget<USizeBox>(TEXT("ProfileModalSize"));
	DialogFrame = NewRoundedBorder(FVornicNewPortalStyle::Surface(), 22.f, FVornicNewPortalStyle::Border(0.1f), 1.f, TEXT("ProfileModalCard"));
	UVerticalBox* Column = NewWidget<UVerticalBox>();
	UHorizontalBox* Header = NewWidget<UHorizontalBox>();
	// The portal's scroll box: its thumb colours and animated wheel scrolling.
	UScrollBox* Scroll = NewScrollBox(Orient_Vertical);
	UHorizontalBox* Footer = NewWidget<UHorizontalBox>(TEXT("ProfileModalFooter"));
	// Nothing is attached to the tree before this check, so a failed creation leaves the modal
	// without a root widget instead of with half a layout.
	if (!Scrim || !Size || !DialogFrame || !Column || !Header || !Scroll || !Footer || !WidgetTree)
	{
		return;
	}
	WidgetTree->RootWidget = Scrim;
	// The deep background itself: the choice stands alone on the screen.
	Scrim->SetBrush(FVornicNewPortalStyle::Plain(FVornicNewPortalStyle::BgDeep()));
	Scrim->SetPadding(FMargin(24.f));
	Scrim->SetHorizontalAlignment(HAlign_Center);
	Scrim->SetVerticalAlignment(VAlign_Center);
	Scrim->SetContent(Size);
	Size->SetWidthOverride(620.f);
	Size->SetContent(DialogFrame);
	MakeCompactClamped(Scrim, Size);
	DialogFrame->SetContent(Column);

	TitleText = NewHeading(VornicNewPortalLoc(TEXT("EditProfile"), TEXT("Edit profile")), 15.f, FVornicNewPortalStyle::Text(), TEXT("ProfileModalTitle"));
	AddTo(Header, TitleText, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	if (UVornicNewPortalIconButton* CloseButton = CreateWidget<UVornicNewPortalIconButton>(this))
	{
		CloseButton->Configure(TEXT("x"), EVornicNewPortalIconButtonVariant::Outlined, 32.f, 15.f, VornicNewPortalLoc(TEXT("Close"), TEXT("Close")));
		CloseButton->OnClicked.AddWeakLambda(this, [this]() { Close(); });
		AddTo(Header, CloseButton, HAlign_Right, VAlign_Center);
	}
	AddTo(Column, Header, HAlign_Fill, VAlign_Top, FMargin(24.f, 18.f, 18.f, 14.f));
	AddTo(Column, NewHorizontalRule(0.06f), HAlign_Fill, VAlign_Top);

	Panel = CreateWidget<UVornicNewPortalProfilePanel>(this);
	if (Panel)
	{
		Panel->EnsureLayoutBuilt();
		Panel->SetAccount(DisplayName);
		Panel->SetPhoto(CachedPhoto);
		Panel->SetAvatars(AvatarOptions);
		Panel->SetLeftHands(LeftHandOptions);
		Panel->SetRightHands(RightHandOptions);
		Panel->OnProfileEvent.AddWeakLambda(this, [this](const FString& Name, const FString& Payload) { OnProfileEvent.Broadcast(Name, Payload); });
		AddTo(Scroll, Panel, HAlign_Fill, VAlign_Top, FMargin(24.f, 20.f));
	}
	// Weight 1 gives the scroll area the height left over by header, rule and footer, so long
	// content scrolls while the buttons stay in view.
	AddTo(Column, Scroll, HAlign_Fill, VAlign_Fill, FMargin(0.f), 1.f);

	UTextBlock* CancelLabel = nullptr;
	CancelButton = MakeTextButton(TEXT("ProfileModalCancel"), VornicNewPortalLoc(TEXT("Cancel"), TEXT("Cancel")), CancelLabel);
	VornicNewPortalButtonLooks::Apply(CancelButton, CancelLabel, TEXT("Outlined"), 12.f, FMargin(20.f, 10.f));
	UVornicNewPortalClickProxy::Bind(this, CancelButton, [this]() { Close(); });
	AddTo(Footer, CancelButton, HAlign_Left, VAlign_Center);
	UTextBlock* SaveLabel = nullptr;
	SaveButton = MakeTextButton(TEXT("ProfileModalSave"), VornicNewPortalLoc(TEXT("SaveChanges"), TEXT("Save changes")), SaveLabel);
	VornicNewPortalButtonLooks::Apply(SaveButton, SaveLabel, TEXT("Primary"), 12.f, FMargin(20.f, 10.f));
	UVornicNewPortalClickProxy::Bind(this, SaveButton, [this]() { SaveChanges(); });
	AddTo(Footer, SaveButton, HAlign_Fill, VAlign_Center, FMargin(10.f, 0.f, 0.f, 0.f), 1.f);
	AddTo(Column, Footer, HAlign_Fill, VAlign_Top, FMargin(24.f, 4.f, 24.f, 20.f));
	FooterRow = Footer;
	SetVisibility(ESlateVisibility::Collapsed);
}
