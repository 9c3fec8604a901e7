/*
 * Builds the body of a dialog that takes a link and hands it to listeners through OnLaunchUrl; it
 * opens nothing itself. The launch button, the Enter key and SubmitLink all end in Launch, which
 * trims the text, ignores a blank one, broadcasts and then closes. Paste only fills the field, so
 * the user still has to confirm. The scan button closes the dialog and leaves the scanning to
 * whoever listens to OnScanQrRequested. The text box holds the only copy of the link.
 */
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopUrlLauncherModal.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/EditableTextBox.h"
#include "Components/HorizontalBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "HAL/PlatformApplicationMisc.h"

using FUrlLauncherStyle = FVornicNewPortalStyle;

FString UVornicNewPortalDesktopUrlLauncherModal::DialogTitle() const
{
	return VornicNewPortalLoc(TEXT("URLLink"), TEXT("URL Launcher"));
}

void UVornicNewPortalDesktopUrlLauncherModal::BuildHeader(UVerticalBox* Column)
{
	FTileHeaderLook Look;
	Look.Glyph = TEXT("link");
	Look.TileFill = FUrlLauncherStyle::AccentA(0.14f);
	UVornicNewPortalGlyphIcon* Icon = nullptr;
	AddTileHeader(Column, Look, Icon);
}

// Lays out two rows in ContentBox: the field with its paste and scan buttons, then Cancel and
// Launch.
void UVornicNewPortalDesktopUrlLauncherModal::BuildContent()
{
	UHorizontalBox* LinkRow = NewWidget<UHorizontalBox>(TEXT("UrlLinkRow"));
	UBorder* Field = NewPaddedRoundedBorder(FUrlLauncherStyle::Surface(), 12.f, FUrlLauncherStyle::Border(0.10f), 1.f, FMargin(15.f, 13.f), TEXT("UrlField"));
	UHorizontalBox* FieldRow = NewWidget<UHorizontalBox>(nullptr);
	UrlInput = NewWidget<UEditableTextBox>(TEXT("UrlInput"));
	// Checked before anything is attached, so a failed creation leaves ContentBox untouched.
	// UrlInput may then be null, which is why the other methods test it.
	if (!LinkRow || !Field || !FieldRow || !UrlInput)
	{
		return;
	}
	Field->SetContent(FieldRow);
	AddTo(FieldRow, NewIcon(TEXT("link"), 16.f, FUrlLauncherStyle::Text7()), HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 10.f, 0.f));
	UrlInput->SetHintText(FText::FromString(TEXT("https://\u2026")));
	FEditableTextBoxStyle UrlLook = FUrlLauncherStyle::FieldStyle(12.f, FUrlLauncherStyle::Text2(), FUrlLauncherStyle::Text2());
	UrlLook.TextStyle.Font = FUrlLauncherStyle::MonoFont(12.f);
	UrlInput->SetWidgetStyle(UrlLook);
	// AddDynamic finds the handler by name through reflection, so HandleUrlCommitted has to remain
	// a UFUNCTION with this exact signature.
	UrlInput->OnTextCommitted.AddDynamic(this, &UVornicNewPortalDesktopUrlLauncherModal::HandleUrlCommitted);
	AddTo(FieldRow, UrlInput, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	// The weight of 1 lets the field take the width left over by the square buttons beside it.
	AddTo(LinkRow, Field, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);

	TWeakObjectPtr<UVornicNewPortalDesktopUrlLauncherModal> WeakThis(this);
	UVornicNewPortalIconButton* Paste = NewWidget<UVornicNewPortalIconButton>(TEXT("UrlPaste"));
	if (Paste)
	{
		Paste->Configure(TEXT("clipboard-paste"), EVornicNewPortalIconButtonVariant::Outlined, 44.f, 17.f, VornicNewPortalLoc(TEXT("Paste"), TEXT("Paste")));
		Paste->OnClicked.AddWeakLambda(this, [WeakThis]() { if (WeakThis.IsValid()) { WeakThis->PasteFromClipboard(); } });
		AddTo(LinkRow, Paste, HAlign_Left, VAlign_Center, FMargin(8.f, 0.f, 0.f, 0.f));
	}
	ScanQrBtn = NewWidget<UVornicNewPortalIconButton>(TEXT("UrlScanQr"));
	if (ScanQrBtn)
	{
		ScanQrBtn->Configure(TEXT("scan-qr-code"), EVornicNewPortalIconButtonVariant::Outlined, 44.f, 17.f,
			VornicNewPortalLoc(TEXT("ScanQRCode"), TEXT("Scan QR code")));
		ScanQrBtn->OnClicked.AddWeakLambda(this, [WeakThis]() { if (WeakThis.IsValid()) { WeakThis->RequestScan(); } });
		// Applies an availability that was set before the button existed; SetQrScanAvailable
		// covers later changes.
		ScanQrBtn->SetVisibility(bQrScanAvailable ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
		AddTo(LinkRow, ScanQrBtn, HAlign_Left, VAlign_Center, FMargin(8.f, 0.f, 0.f, 0.f));
	}
	AddTo(ContentBox, LinkRow, HAlign_Fill, VAlign_Top);

	UHorizontalBox* Buttons = NewWidget<UHorizontalBox>(TEXT("UrlButtons"));
	UVornicNewPortalTextButton* Cancel = CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass(), TEXT("UrlCancel"));
	UVornicNewPortalTextButton* LaunchButton = CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass(), TEXT("UrlLaunch"));
	if (Buttons && Cancel && LaunchButton)
	{
		Cancel->Configure(VornicNewPortalLoc(TEXT("Cancel"), TEXT("Cancel")), EVornicNewPortalTextButtonVariant::Outlined, NAME_None, 0.f, 12,
			FMargin(20.f, 12.f), 0.f, HAlign_Center, NAME_None);
		LaunchButton->Configure(VornicNewPortalLoc(TEXT("Launch"), TEXT("Launch")), EVornicNewPortalTextButtonVariant::Primary, TEXT("link"), 15.f, 13,
			FMargin(0.f, 12.f), 0.f, HAlign_Center, NAME_None);
		Cancel->OnClicked.AddWeakLambda(this, [WeakThis]() { if (WeakThis.IsValid()) { WeakThis->Close(); } });
		LaunchButton->OnClicked.AddWeakLambda(this, [WeakThis]() { if (WeakThis.IsValid()) { WeakThis->Launch(); } });
		AddTo(Buttons, Cancel, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 10.f, 0.f));
		AddTo(Buttons, LaunchButton, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
		AddTo(ContentBox, Buttons, HAlign_Fill, VAlign_Top, FMargin(0.f, 18.f, 0.f, 0.f));
	}
}

// Each opening starts with a blank field, so a link from an earlier use does not reappear.
void UVornicNewPortalDesktopUrlLauncherModal::Open()
{
	OpenDialog();
	if (UrlInput)
	{
		UrlInput->SetText(FText::GetEmpty());
	}
}

// The flag is stored even when there is no button yet, so this may be called before or after the
// layout is built.
void UVornicNewPortalDesktopUrlLauncherModal::SetQrScanAvailable(bool bAvailable)
{
	bQrScanAvailable = bAvailable;
	if (ScanQrBtn)
	{
		ScanQrBtn->SetVisibility(bAvailable ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
	}
}

// Returns the raw text, including outer spaces that Launch would trim, and an empty string when
// there is no field.
FString UVornicNewPortalDesktopUrlLauncherModal::GetUrlText() const
{
	return UrlInput ? UrlInput->GetText().ToString() : FString();
}

void UVornicNewPortalDesktopUrlLauncherModal::Launch()
{
	if (!UrlInput)
	{
		return;
	}
	const FString Link = UrlInput->GetText().ToString().TrimStartAndEnd();
	// A blank or whitespace-only entry does nothing and leaves the dialog open for another try.
	if (Link.IsEmpty())
	{
		return;
	}
	// Link is a local copy taken before the broadcast, so a listener that changes the field cannot
	// alter what is sent.
	OnLaunchUrl.Broadcast(Link);
	Close();
}

// Feeds a link from code through the same path as a typed one, so trimming and the blank check
// apply to it as well.
void UVornicNewPortalDesktopUrlLauncherModal::SubmitLink(const FString& Link)
{
	// The dialog may never have been opened; without this call UrlInput could be null and Launch
	// would drop the link.
	EnsureLayoutBuilt();
	if (UrlInput)
	{
		UrlInput->SetText(FText::FromString(Link));
	}
	Launch();
}

void UVornicNewPortalDesktopUrlLauncherModal::PasteFromClipboard()
{
	if (!UrlInput)
	{
		return;
	}
	// Clearing first means that an empty or blank clipboard leaves an empty field, not the
	// previous link.
	UrlInput->SetText(FText::GetEmpty());
	FString Pasted;
	FPlatformApplicationMisc::ClipboardPaste(Pasted);
	Pasted.TrimStartAndEndInline();
	if (!Pasted.IsEmpty())
	{
		UrlInput->SetText(FText::FromString(Pasted));
	}
}

void UVornicNewPortalDesktopUrlLauncherModal::RequestScan()
{
	// Close comes first so that a listener which opens a scanner does not do so while this dialog
	// is still up.
	Close();
	OnScanQrRequested.Broadcast();
}

void UVornicNewPortalDesktopUrlLauncherModal::HandleUrlCommitted(const FText& Text, ETextCommit::Type CommitMethod)
{
	(void)Text;
	// Text boxes also commit when they lose focus. Without this test, clicking Cancel after typing
	// could launch the link.
	if (CommitMethod == ETextCommit::OnEnter)
	{
		Launch();
	}
}
