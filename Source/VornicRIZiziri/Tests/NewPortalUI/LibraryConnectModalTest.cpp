// The connect-to-computer modal's address completion and PIN entry, and the URL launcher's link.
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConnectModal.h"
#include "Components/Border.h"
#include "Components/Button.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopUrlLauncherModal.h"

#include "Components/EditableTextBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "HAL/PlatformApplicationMisc.h"
#include "PortalScreenFixture.h"

#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "UObject/UObjectGlobals.h"
#include "Widgets/Input/SEditableText.h"
#include "Widgets/SWindow.h"

#include <gtest/gtest.h>

// Drives the connect modal and the URL launcher in three ways: calls to the static address and PIN
// helpers, direct calls to the commit handlers, and simulated clicks on a shown root. Lambdas
// bound to the modals' delegates collect what is raised, and the checks compare those lists with
// the text put in the fields. The modal keeps its fields, page and prefix mode from one step to
// the next, so the order of steps within a test matters. Tests that show a root tick Slate before
// they click or focus and take the root down at the end.
TEST(LibraryConnectModal, ThePinIsFourAsciiDigitsWhateverSurroundsThem)
{
	struct FCase
	{
		const TCHAR* Text;
		bool bValid;
		// Expected output even for a rejected text: the digits found are handed back whether or
		// not there are four of them.
		const TCHAR* Pin;
	};
	// Separators are dropped before counting, so "1 2-3 4" leaves 1234 and passes. Five digits are
	// refused as a whole and are not cut down to the first four.
	const FCase Cases[] = {
		{TEXT("1 2-3 4"), true, TEXT("1234")},
		{TEXT("123"), false, TEXT("123")},
		{TEXT("12345"), false, TEXT("12345")},
		// Arabic-Indic digits are not ASCII digits.
		{TEXT("\u0661\u0662\u0663\u0664"), false, TEXT("")},
		{TEXT(""), false, TEXT("")},
	};
	for (const FCase& Case : Cases)
	{
		// A fresh string for each case keeps the digits of the previous one from satisfying the
		// check on Pin.
		FString Pin;
		EXPECT_EQ(UVornicNewPortalDesktopConnectModal::ExtractPin(Case.Text, Pin), Case.bValid) << TCHAR_TO_UTF8(Case.Text);
		EXPECT_EQ(Pin, Case.Pin) << TCHAR_TO_UTF8(Case.Text);
	}

	// Before the layout exists there is no field: nothing is raised, nothing breaks.
	UVornicNewPortalDesktopConnectModal* Modal = NewObject<UVornicNewPortalDesktopConnectModal>();
	// One counter serves both delegates, so a single zero check covers the PIN and the address.
	int32 Raised = 0;
	Modal->OnPinSubmitted.AddLambda([&Raised](const FString&) { ++Raised; });
	Modal->OnAddressSubmitted.AddLambda([&Raised](const FString&) { ++Raised; });
	Modal->SubmitPin();
	Modal->SubmitAddress();
	EXPECT_EQ(Raised, 0);
}

// The helpers are static and take the network prefix as an argument, so the address rules are
// checked without a modal or a real network.
TEST(LibraryConnectModal, TheShortenedFieldIsCompletedWithTheNetworkPrefixOnce)
{
	const FString Prefix = TEXT("192.168.0.");
	EXPECT_EQ(UVornicNewPortalDesktopConnectModal::CompleteAddress(TEXT("151:8080"), Prefix, true), TEXT("192.168.0.151:8080"));
	// Blanks are trimmed before the prefix is put in front; otherwise they would end up in the
	// middle of the address.
	EXPECT_EQ(UVornicNewPortalDesktopConnectModal::CompleteAddress(TEXT("  151:8080 "), Prefix, true), TEXT("192.168.0.151:8080"));
	// A whole address, or one with a scheme, goes as typed; outside prefix mode everything does.
	EXPECT_EQ(UVornicNewPortalDesktopConnectModal::CompleteAddress(TEXT("10.0.0.7:8080"), Prefix, true), TEXT("10.0.0.7:8080"));
	// What follows the scheme is the same short form that gets the prefix above, so it is the
	// scheme that keeps this text unchanged.
	EXPECT_EQ(UVornicNewPortalDesktopConnectModal::CompleteAddress(TEXT("http://151:8080"), Prefix, true), TEXT("http://151:8080"));
	// The last argument is the prefix mode. When it is off, the short form is left alone although
	// a prefix is passed.
	EXPECT_EQ(UVornicNewPortalDesktopConnectModal::CompleteAddress(TEXT("151:8080"), Prefix, false), TEXT("151:8080"));

	// Prefix mode needs a known prefix and an address that is either empty or starts with it. An
	// address of another network could not be shown as prefix plus rest.
	EXPECT_TRUE(UVornicNewPortalDesktopConnectModal::UsesPrefixMode(FString(), Prefix));
	EXPECT_TRUE(UVornicNewPortalDesktopConnectModal::UsesPrefixMode(TEXT("192.168.0.151:8080"), Prefix));
	EXPECT_FALSE(UVornicNewPortalDesktopConnectModal::UsesPrefixMode(TEXT("10.0.0.7"), Prefix));
	// Without a network prefix there is nothing to split off, so the address stays whole.
	EXPECT_FALSE(UVornicNewPortalDesktopConnectModal::UsesPrefixMode(TEXT("192.168.0.1"), FString()));

}

namespace
{
	// The empty body just gives these tests a suite name of their own; the helpers for building
	// and showing a root come from the base fixture.
	class LibraryUrlLauncher : public VornicNewPortalTests::FPortalScreenTest
	{
	};
}

TEST_F(LibraryUrlLauncher, ALinkIsLaunchedTrimmedOnEnterAndABlankOneOrAFocusLossIsIgnored)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot();
	UVornicNewPortalDesktopUrlLauncherModal* Modal = Root->UrlLauncher;
	ASSERT_NE(Modal, nullptr);
	TArray<FString> Launched;
	Modal->OnLaunchUrl.AddLambda([&Launched](const FString& Url) { Launched.Add(Url); });
	Modal->Open();
	ASSERT_NE(Modal->UrlInput, nullptr);
	// Three blanks trim to nothing. Both ways to submit, Enter and Launch, must then raise nothing
	// and leave the modal open for another try.
	Modal->UrlInput->SetText(FText::FromString(TEXT("   ")));
	Modal->HandleUrlCommitted(Modal->UrlInput->GetText(), ETextCommit::OnEnter);
	Modal->Launch();
	EXPECT_TRUE(Launched.IsEmpty());
	EXPECT_TRUE(Modal->IsOpen());
	Modal->UrlInput->SetText(FText::FromString(TEXT("  https://example.com/p.vrpackage  ")));
	// Slate also commits a text box when the focus leaves it. Launching on that commit would send
	// the link off when the user merely clicks elsewhere.
	Modal->HandleUrlCommitted(Modal->UrlInput->GetText(), ETextCommit::OnUserMovedFocus);
	EXPECT_TRUE(Launched.IsEmpty());
	Modal->HandleUrlCommitted(Modal->UrlInput->GetText(), ETextCommit::OnEnter);
	// The list holds exactly one entry, so the blank tries and the focus loss added nothing, and
	// the blanks around the link are gone.
	EXPECT_EQ(Launched, TArray<FString>({TEXT("https://example.com/p.vrpackage")}));
	EXPECT_FALSE(Modal->IsOpen());
	// Reopening empties the field.
	Modal->Open();
	EXPECT_TRUE(Modal->GetUrlText().IsEmpty());

	// The buttons by click: Launch hands the link on, Cancel and the header's close only close.
	Show(Root);
	Modal->UrlInput->SetText(FText::FromString(TEXT("vornic://open?x=2")));
	// Slate lays widgets out during a tick, so one runs between opening the modal and clicking in
	// it.
	TickSlate();
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("UrlLaunch")));
	EXPECT_EQ(Launched.Last(), TEXT("vornic://open?x=2"));
	EXPECT_FALSE(Modal->IsOpen());
	// Each round opens the modal again because the click before closed it, and types a new link
	// because opening empties the field.
	for (const TCHAR* Closer : {TEXT("UrlCancel"), TEXT("VornicNewPortalDesktopUrlLauncherModalClose")})
	{
		Modal->Open();
		Modal->UrlInput->SetText(FText::FromString(TEXT("vornic://open?x=3")));
		TickSlate();
		ASSERT_TRUE(FWidgetAutomation::Click(Closer)) << TCHAR_TO_UTF8(Closer);
		EXPECT_FALSE(Modal->IsOpen()) << TCHAR_TO_UTF8(Closer);
	}
	// Two launches in total: the package link by Enter and x=2 by click. The x=3 link typed before
	// each closer must not be among them.
	EXPECT_EQ(Launched.Num(), 2);
	Root->RemoveFromParent();
}

// Covers the launcher's clipboard and scan paths by direct calls, so the root does not have to be
// shown.
TEST_F(LibraryUrlLauncher, PasteReplacesTheFieldAndScanningClosesFirst)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot();
	UVornicNewPortalDesktopUrlLauncherModal* Modal = Root->UrlLauncher;
	Modal->Open();
	Modal->UrlInput->SetText(FText::FromString(TEXT("old")));
	// The blanks and the line break around the link must go, and "old" must be replaced rather
	// than added to.
	FPlatformApplicationMisc::ClipboardCopy(TEXT("  vornic://open?x=1 \n"));
	Modal->PasteFromClipboard();
	EXPECT_EQ(Modal->GetUrlText(), TEXT("vornic://open?x=1"));
	// An empty clipboard counts as a paste too: it clears the field instead of keeping the earlier
	// link.
	FPlatformApplicationMisc::ClipboardCopy(TEXT(""));
	Modal->PasteFromClipboard();
	EXPECT_TRUE(Modal->GetUrlText().IsEmpty());

	Modal->SetQrScanAvailable(false);
	EXPECT_EQ(Modal->ScanQrBtn->GetVisibility(), ESlateVisibility::Collapsed);
	Modal->SetQrScanAvailable(true);
	EXPECT_EQ(Modal->ScanQrBtn->GetVisibility(), ESlateVisibility::Visible);
	// Starts as true so the check below fails in both bad cases: the request is not raised at all,
	// or it is raised while the modal is still open.
	bool bOpenWhenAsked = true;
	Modal->OnScanQrRequested.AddLambda([&bOpenWhenAsked, Modal]() { bOpenWhenAsked = Modal->IsOpen(); });
	Modal->RequestScan();
	EXPECT_FALSE(bOpenWhenAsked);
}

namespace
{
	class LibraryConnectPages : public VornicNewPortalTests::FPortalScreenTest
	{
	};
}

// Walks one modal through its pages in sequence. Later steps build on earlier ones, and the
// delegates bound on the way stay bound to the end.
TEST_F(LibraryConnectPages, ThePagesShowWhatTheyAreToldAndTheFieldsFollowTheNetwork)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot();
	UVornicNewPortalDesktopConnectModal* Modal = Root->ConnectModal;
	ASSERT_NE(Modal, nullptr);
	using FModal = UVornicNewPortalDesktopConnectModal;
	// Counts closes over the whole test. It must still be zero after all the page changes and the
	// scan request further down.
	int32 Closed = 0;
	Modal->OnClosed.AddLambda([&Closed]() { ++Closed; });
	// A prefix with no address starts in prefix mode with an empty field, the fixed prefix beside
	// it and no last-used chip.
	Modal->Open(TEXT("192.168.0."), FString(), FString());
	EXPECT_EQ(Modal->GetPage(), EVornicConnectPage::Connect);
	// The card's child is the column of the eight pages, nothing between them.
	const UPanelWidget* PagesColumn = Modal->Pages[0] ? Modal->Pages[0]->GetParent() : nullptr;
	ASSERT_NE(PagesColumn, nullptr);
	EXPECT_EQ(Modal->DialogFrame->GetContent(), PagesColumn);
	EXPECT_EQ(PagesColumn->GetChildrenCount(), FModal::NumPages);
	EXPECT_TRUE(PagesColumn->IsA<UVerticalBox>());
	EXPECT_TRUE(Modal->bPrefixMode);
	EXPECT_EQ(Modal->AddressInput->GetText().ToString(), TEXT(""));
	// This visibility draws the prefix but lets clicks pass through it.
	EXPECT_EQ(Modal->AddressPrefix->GetVisibility(), ESlateVisibility::SelfHitTestInvisible);
	EXPECT_EQ(FModal::TextOf(Modal->AddressHint),
		TEXT("We filled in the first part from your network. Type the rest, for example 151:8080, or the whole address."));
	EXPECT_EQ(Modal->LastUsedChip->GetVisibility(), ESlateVisibility::Collapsed);
	// Another network's address: the whole address, and the full example.
	Modal->Open(TEXT("192.168.0."), TEXT("10.0.0.7:8080"), TEXT("10.0.0.7:8080"));
	EXPECT_FALSE(Modal->bPrefixMode);
	EXPECT_EQ(Modal->AddressInput->GetText().ToString(), TEXT("10.0.0.7:8080"));
	EXPECT_EQ(FModal::TextOf(Modal->AddressHint), TEXT("Type the address Vornic Tessary shows, for example 192.168.0.151:8080."));
	EXPECT_EQ(Modal->LastUsedChip->LabelText, TEXT("Last used: 10.0.0.7:8080"));
	// A different address goes in first, so the chip has something to overwrite.
	Modal->AddressInput->SetText(FText::FromString(TEXT("10.0.0.9")));
	Modal->LastUsedChip->OnClicked.Broadcast();
	EXPECT_EQ(Modal->AddressInput->GetText().ToString(), TEXT("10.0.0.7:8080"));
	TArray<FString> Submitted;
	Modal->OnAddressSubmitted.AddLambda([&Submitted](const FString& Address) { Submitted.Add(Address); });
	Modal->AddressInput->SetText(FText::FromString(TEXT("   ")));
	// The handler gets an empty text here and again below, where an address is still submitted: it
	// reads the field, not its argument.
	Modal->HandleAddressCommitted(FText(), ETextCommit::OnEnter);
	EXPECT_TRUE(Submitted.IsEmpty());
	// The address of this network shows only its rest after the fixed prefix, and is completed on
	// submit; the prefix is the field's fixed text only while the field is shortened.
	Modal->SetAddress(TEXT("192.168.0.151:8080"));
	EXPECT_EQ(Modal->AddressInput->GetText().ToString(), TEXT("151:8080"));
	EXPECT_EQ(Modal->GetFieldFixedPrefix(Modal->AddressInput), TEXT("192.168.0."));
	EXPECT_EQ(Modal->GetFieldFixedPrefix(Modal->PinInput), TEXT(""));
	Modal->HandleAddressCommitted(FText(), ETextCommit::OnEnter);
	EXPECT_EQ(Submitted, TArray<FString>({TEXT("192.168.0.151:8080")}));
	Modal->HandleAddressCommitted(FText(), ETextCommit::OnUserMovedFocus);
	EXPECT_EQ(Submitted.Num(), 1);
	Modal->SetAddress(TEXT("10.0.0.7:8080"));
	// Setting an address of another network leaves prefix mode, so the field no longer has a fixed
	// part.
	EXPECT_EQ(Modal->GetFieldFixedPrefix(Modal->AddressInput), TEXT(""));
	// Cleared so that the later retry can be compared as a list of one.
	Submitted.Reset();

	// The PIN page empties its field every time; the error line shows only with a text.
	Modal->ShowPin(TEXT("DESIGN-PC"), TEXT("Wrong PIN."));
	EXPECT_EQ(Modal->GetPage(), EVornicConnectPage::Pin);
	EXPECT_EQ(FModal::TextOf(Modal->PinBody), TEXT("Enter the 4-digit PIN shown in Vornic Tessary on DESIGN-PC."));
	EXPECT_EQ(Modal->PinError->GetVisibility(), ESlateVisibility::SelfHitTestInvisible);
	TArray<FString> Pins;
	Modal->OnPinSubmitted.AddLambda([&Pins](const FString& Pin) { Pins.Add(Pin); });
	// Three digits are too few: nothing is raised, and the modal's own message takes the place of
	// "Wrong PIN.".
	Modal->PinInput->SetText(FText::FromString(TEXT("123")));
	Modal->SubmitPin();
	EXPECT_TRUE(Pins.IsEmpty());
	EXPECT_EQ(FModal::TextOf(Modal->PinError), TEXT("Enter the 4 digits of the PIN."));
	// The dash is dropped and 1234 is raised, but on Enter and not when the focus moves away.
	Modal->PinInput->SetText(FText::FromString(TEXT("12-34")));
	Modal->HandlePinCommitted(FText(), ETextCommit::OnUserMovedFocus);
	EXPECT_TRUE(Pins.IsEmpty());
	Modal->HandlePinCommitted(FText(), ETextCommit::OnEnter);
	EXPECT_EQ(Pins, TArray<FString>({TEXT("1234")}));
	Modal->ShowPin(TEXT("DESIGN-PC"), FString());
	EXPECT_TRUE(Modal->PinInput->GetText().ToString().IsEmpty());
	EXPECT_EQ(Modal->PinError->GetVisibility(), ESlateVisibility::Collapsed);

	// An empty name falls back to "Untitled experience" and an empty author to a dash, so neither
	// line has a gap.
	Modal->ShowFound(TEXT("DESIGN-PC"), FString(), FString(), TEXT("12.5"), false);
	EXPECT_EQ(FModal::TextOf(Modal->FoundTitle), TEXT("Untitled experience"));
	EXPECT_EQ(FModal::TextOf(Modal->FoundMeta), TEXT("\u2014 \u00B7 12.5 MB"));
	// A name that holds a placeholder of its own is shown as it is.
	Modal->ShowFound(TEXT("PC {1}"), TEXT("Tour"), TEXT("Studio {1}"), TEXT("3.0"), true);
	// Filling the placeholders one after another would put the size into the author's own {1} and
	// give "Studio 3.0". The values must go in without being scanned again.
	EXPECT_EQ(FModal::TextOf(Modal->FoundMeta), TEXT("Studio {1} \u00B7 3.0 MB"));
	EXPECT_EQ(FModal::TextOf(Modal->FoundFrom), TEXT("Shared from PC {1}"));
	EXPECT_EQ(Modal->ThumbPlaceholder->GetVisibility(), ESlateVisibility::HitTestInvisible);
	Modal->ShowStorage(FString(), 1200, 300);
	EXPECT_EQ(FModal::TextOf(Modal->StorageBody),
		TEXT("Untitled experience needs 1200 MB, but this device has 300 MB free. Free up space, or open it without saving."));
	Modal->ShowUnreachable(TEXT("192.168.0.9:8080"), FString());
	EXPECT_EQ(FModal::TextOf(Modal->UnreachableTitle), TEXT("Can't reach 192.168.0.9:8080"));
	Modal->TryAgain();
	EXPECT_EQ(Submitted, TArray<FString>({TEXT("192.168.0.9:8080")}));
	// Only one page box is shown at a time.
	int32 ShownPages = 0;
	for (UVerticalBox* Page : Modal->Pages)
	{
		// The condition binds before the question mark, so a missing or collapsed page adds 0 and
		// a shown one adds 1.
		ShownPages += Page && Page->GetVisibility() != ESlateVisibility::Collapsed ? 1 : 0;
	}
	EXPECT_EQ(ShownPages, 1);

	// Scanning hides without a close; closing twice tells once.
	Modal->RequestScan();
	EXPECT_FALSE(Modal->IsOpen());
	EXPECT_EQ(Closed, 0);
	// Opened again because the scan request hid the modal; the closes that follow need an open one
	// for the first to count.
	Modal->Open(FString(), FString(), FString());
	Modal->Close();
	Modal->Close();
	EXPECT_EQ(Closed, 1);
}

// Keyboard focus is kept per Slate user, so a page change must clear it for the user typing in the
// modal and leave other users alone.
TEST_F(LibraryConnectPages, LeavingAPageTakesTheKeyboardFromItsFieldsOnly)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot();
	UVornicNewPortalDesktopConnectModal* Modal = Root->ConnectModal;
	ASSERT_NE(Modal, nullptr);
	// The root is shown first because Slate can focus a widget only when it is part of a window.
	Show(Root);
	Modal->Open(TEXT("192.168.0."), FString(), FString());
	TickSlate();
	const TSharedPtr<SWidget> Address = Modal->AddressInput->GetCachedWidget();
	ASSERT_TRUE(Address.IsValid());
	// A second, virtual user types into a field of its own elsewhere.
	const TSharedRef<SEditableText> Other = SNew(SEditableText);
	const TSharedRef<SWindow> Window = SNew(SWindow).ClientSize(FVector2D(300, 100))[Other];
	FSlateApplication::Get().AddWindow(Window);
	// The returned index stands for a second user, whose focus is separate from that of user 0.
	const int32 Virtual = FSlateApplication::Get().RegisterVirtualUser();
	ASSERT_TRUE(FSlateApplication::Get().SetUserFocus(0, Address));
	ASSERT_TRUE(FSlateApplication::Get().SetUserFocus(Virtual, Other));
	// The box hands the focus on to its text inside.
	const TSharedPtr<SWidget> Typing = FSlateApplication::Get().GetUserFocusedWidget(0);
	ASSERT_TRUE(Typing.IsValid());

	// The same page again keeps the focus; another page takes it from the address field only.
	Modal->SetPage(EVornicConnectPage::Connect);
	EXPECT_EQ(FSlateApplication::Get().GetUserFocusedWidget(0), Typing);
	Modal->ShowPin(TEXT("DESIGN-PC"), FString());
	EXPECT_FALSE(FSlateApplication::Get().GetUserFocusedWidget(0).IsValid());
	// Clearing the focus for all users at once would pass the check above and fail here.
	EXPECT_EQ(FSlateApplication::Get().GetUserFocusedWidget(Virtual), Other);
	FSlateApplication::Get().DestroyWindowImmediately(Window);
	Root->RemoveFromParent();
}
