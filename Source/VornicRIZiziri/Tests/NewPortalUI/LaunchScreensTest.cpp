// The screens shown before a model starts: the scene-type picker's card pairs and values, the
// launch-mode picker's events and payload, and the language dialog's choices, search, voice-model
// downloads (progress in place, stale reports ignored, simulated downloads) and confirmation.
#include "Components/Button.h"
#include "Components/HorizontalBox.h"
#include "Components/Image.h"
#include "Engine/ContentRegistry.h"
#include "Components/ScrollBox.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopLaunchLangModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopLaunchModePicker.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopModeSelect.h"
#include "Blueprint/WidgetTree.h"
#include "Internationalization/Culture.h"
#include "Internationalization/Internationalization.h"
#include "PortalScreenFixture.h"

namespace
{
	using FModeSelect = UVornicNewPortalDesktopModeSelect;
	using FKind = EVornicNewPortalModeSelectKind;
	using FLangModal = UVornicNewPortalDesktopLaunchLangModal;

	// Fixture for the launch screens. Its helpers build a widget, make the item and language lists
	// a screen opens with, and record what a screen reports. Most tests drive a bare widget
	// through its getters and delegates; those that need real geometry or mouse input go through a
	// whole root instead.
	class LaunchScreens : public VornicNewPortalTests::FPortalScreenTest
	{
	protected:
		// Builds the layout at once, so a test can read the widget tree and press buttons without
		// putting the widget on screen. Returns null when creation fails, so callers assert on the
		// result before using it.
		template <typename T>
		T* Make() const
		{
			T* Widget = CreateWidget<T>(World(), T::StaticClass());
			if (Widget)
			{
				Widget->EnsureLayoutBuilt();
			}
			return Widget;
		}
		// The title "Choose Mode" with the mode word in the accent.
		static void ExpectChooseModeTitle(const UUserWidget* Page)
		{
			// Keyed by the displayed text, so two text blocks with the same words share one entry
			// and the later one's colour wins.
			TMap<FString, FLinearColor> Title;
			Page->WidgetTree->ForEachWidget([&Title](UWidget* Widget) {
				if (const UTextBlock* Text = Cast<UTextBlock>(Widget))
				{
					Title.Add(Text->GetText().ToString(), Text->ColorAndOpacity.GetSpecifiedColor());
				}
			});
			// Guards the lookups below, since TMap's operator[] halts on a missing key. A failed
			// ASSERT leaves only this helper; the calling test carries on.
			ASSERT_TRUE(Title.Contains(TEXT("Choose")) && Title.Contains(TEXT("Mode")));
			EXPECT_EQ(Title[TEXT("Mode")], FVornicNewPortalStyle::Accent());
			EXPECT_EQ(Title[TEXT("Choose")], FVornicNewPortalStyle::Text());
		}
		// The guid ends up in the voice-download event keys ("demo-2|French"), while the name is
		// fixed because the dialog's subtitle quotes it.
		static FVornicNewPortalItemData ItemOf(const TCHAR* Guid)
		{
			FVornicNewPortalItemData Item;
			Item.Guid = Guid;
			Item.Name = TEXT("Pump room");
			return Item;
		}
		// Takes the lists in the order written, voice, already downloaded. The locales stay empty;
		// tests that need flags or locale fonts fill WrittenLocales themselves.
		static FVornicNewPortalLaunchLanguages Lists(TArray<FString> Written, TArray<FString> Voice, TArray<FString> Downloaded)
		{
			FVornicNewPortalLaunchLanguages Languages;
			Languages.WrittenLanguages = MoveTemp(Written);
			Languages.VoiceLanguages = MoveTemp(Voice);
			Languages.DownloadedVoiceLanguages = MoveTemp(Downloaded);
			return Languages;
		}
		// What the confirmation delegate last delivered. Action starts as Open, which no test here
		// passes in, so finding a launch action proves that the delegate carried it.
		struct FConfirmed
		{
			int32 Count = 0;
			FString Written;
			FString Voice;
			EVornicNewPortalItemAction Action = EVornicNewPortalItemAction::Open;
		};
		// The lambda keeps a reference to Out and is never unbound, so Out has to live as long as
		// the modal can still broadcast. Count adds up over several openings, while the other
		// fields hold only the latest confirmation.
		static void Listen(FLangModal* Modal, FConfirmed& Out)
		{
			Modal->OnLanguagesConfirmed.AddLambda([&Out](const FVornicNewPortalItemData&, EVornicNewPortalItemAction Action, const FString& Written,
				const FString& Voice)
			{
				++Out.Count;
				Out.Written = Written;
				Out.Voice = Voice;
				Out.Action = Action;
			});
		}
	};
}

TEST_F(LaunchScreens, TheSceneTypePickerOffersThePairOfItsKindWithFixedValues)
{
	FModeSelect* Page = Make<FModeSelect>();
	ASSERT_NE(Page, nullptr);
	EXPECT_FALSE(Page->IsOpen());
	ExpectChooseModeTitle(Page);
	TArray<bool> Picked;
	int32 Cancels = 0;
	Page->OnOptionPicked.AddLambda([&Picked](bool bValue) { Picked.Add(bValue); });
	Page->OnCancelled.AddLambda([&Cancels]() { ++Cancels; });

	const struct
	{
		FKind Kind;
		const TCHAR* First;
		const TCHAR* Second;
		// What the left card reports; the right card reports the opposite.
		bool bFirstValue;
	} Cases[] = {
		{FKind::DesktopOrVR, TEXT("Desktop"), TEXT("VR"), true},
		{FKind::ThreeDOr360, TEXT("3D"), TEXT("360"), true},
		{FKind::ThreeDOrAR, TEXT("3D"), TEXT("AR"), true},
		// The headset's own mode comes first and reports false.
		{FKind::VROrMR, TEXT("VR"), TEXT("MR"), false},
	};
	// The page is opened for each kind without being closed in between, which is what lets the
	// child count catch leftover cards. The last case leaves the VR/MR pair open, and the click
	// after the loop depends on that.
	for (const auto& Case : Cases)
	{
		Page->Open(Case.Kind);
		EXPECT_TRUE(Page->IsOpen());
		EXPECT_EQ(Page->GetCardTitles(), TArray<FString>({Case.First, Case.Second})) << int32(Case.Kind);
		EXPECT_EQ(Page->GetCardValues(), TArray<bool>({Case.bFirstValue, !Case.bFirstValue}));
		EXPECT_EQ(Page->CardsBox->GetChildrenCount(), 2) << "opening again leaves only the new pair";
		// Compares two booleans: the subtitle must start this way for the 3D/360 pair and must not
		// for the other three.
		EXPECT_EQ(Page->GetSubtitle().StartsWith(TEXT("This model has more than one scene type")), Case.Kind == FKind::ThreeDOr360);
	}
	// VR (left) reports false, MR true; a card hides the page before it reports.
	Page->GetCardButton(0)->OnClicked.Broadcast();
	EXPECT_FALSE(Page->IsOpen());
	// The first pick closed the page, so it is opened again before the second card is pressed.
	Page->Open(FKind::VROrMR);
	Page->GetCardButton(1)->OnClicked.Broadcast();
	EXPECT_EQ(Picked, TArray<bool>({false, true}));
	// The close button only reports: the owner decides.
	Page->Open(FKind::DesktopOrVR);
	Page->GetCloseButton()->OnClicked.Broadcast();
	// Still one cancel, although both card picks above closed the page too: picking does not count
	// as cancelling.
	EXPECT_EQ(Cancels, 1);
	EXPECT_TRUE(Page->IsOpen());
}

TEST_F(LaunchScreens, TheLaunchModePickerSendsItsPayloadWithTheChosenMode)
{
	UVornicNewPortalDesktopLaunchModePicker* Picker = Make<UVornicNewPortalDesktopLaunchModePicker>();
	ASSERT_NE(Picker, nullptr);
	EXPECT_EQ(Picker->GetVisibility(), ESlateVisibility::Collapsed);
	TArray<FString> Events;
	// Each entry is the action, a space and the payload, so an event with an empty payload keeps
	// its trailing space.
	Picker->OnPortalEvent.AddLambda([&Events](FName Action, const FString& Payload) { Events.Add(Action.ToString() + TEXT(" ") + Payload); });

	ExpectChooseModeTitle(Picker);
	Picker->PendingPayload = TEXT("vornicvr://p/1");
	// The test shows the picker itself, after storing the payload that the buttons will send.
	Picker->SetVisibility(ESlateVisibility::Visible);
	Picker->GetDesktopButton()->OnClicked.Broadcast();
	EXPECT_EQ(Picker->GetVisibility(), ESlateVisibility::Collapsed);
	// The payload stays for the next pick; the close button raises nothing.
	Picker->SetVisibility(ESlateVisibility::Visible);
	Picker->GetCloseButton()->OnClicked.Broadcast();
	EXPECT_EQ(Picker->GetVisibility(), ESlateVisibility::Collapsed);
	Picker->SetVisibility(ESlateVisibility::Visible);
	Picker->GetVRButton()->OnClicked.Broadcast();
	// With the payload emptied, a pick still raises its event and does not fall back to the
	// earlier payload.
	Picker->PendingPayload.Reset();
	Picker->HandleDesktopPicked();
	// Three events from four actions: the close press in the middle added none, and the VR pick
	// after it still carried the first payload.
	EXPECT_EQ(Events, TArray<FString>({TEXT("Launch.Mode.Desktop vornicvr://p/1"), TEXT("Launch.Mode.VR vornicvr://p/1"), TEXT("Launch.Mode.Desktop ")}));
}

TEST_F(LaunchScreens, LanguageChoicesColumnsAndStart)
{
	FLangModal* Modal = Make<FLangModal>();
	ASSERT_NE(Modal, nullptr);
	FConfirmed Confirmed;
	Listen(Modal, Confirmed);

	// Nothing offered: both columns and the rule are gone, and Start confirms two empty names.
	Modal->Open(ItemOf(TEXT("g1")), EVornicNewPortalItemAction::LaunchSecondary, Lists({}, {}, {}));
	EXPECT_EQ(Modal->WrittenColumn->GetVisibility(), ESlateVisibility::Collapsed);
	EXPECT_EQ(Modal->VoiceColumn->GetVisibility(), ESlateVisibility::Collapsed);
	EXPECT_EQ(Modal->ColumnSeparator->GetVisibility(), ESlateVisibility::Collapsed);
	EXPECT_EQ(Modal->GetSubtitle(), TEXT("Choose languages for Pump room"));
	// With no voice languages on offer there is nothing left to choose, so Start goes through. The
	// voice-only case below differs: languages are offered but none is chosen, and Start is held
	// back.
	Modal->GetStartButton()->OnClicked.Broadcast();
	EXPECT_EQ(Confirmed.Count, 1);
	EXPECT_TRUE(Confirmed.Written.IsEmpty() && Confirmed.Voice.IsEmpty());
	EXPECT_EQ(Confirmed.Action, EVornicNewPortalItemAction::LaunchSecondary);
	EXPECT_FALSE(Modal->IsOpen());

	// Voice only, none downloaded: no choice, Start does nothing, every row offers the download.
	Modal->Open(ItemOf(TEXT("g1")), EVornicNewPortalItemAction::LaunchPrimary, Lists({}, {TEXT("English"), TEXT("Deutsch")}, {}));
	EXPECT_EQ(Modal->WrittenColumn->GetVisibility(), ESlateVisibility::Collapsed);
	EXPECT_EQ(Modal->ColumnSeparator->GetVisibility(), ESlateVisibility::Collapsed);
	EXPECT_TRUE(Modal->GetSelectedVoice().IsEmpty());
	EXPECT_NE(Modal->GetVoiceDownloadButton(TEXT("English")), nullptr);
	// A row whose model is not downloaded refuses the click, and the false result shows it.
	EXPECT_FALSE(Modal->ClickVoiceRow(TEXT("English")));
	Modal->GetStartButton()->OnClicked.Broadcast();
	EXPECT_EQ(Confirmed.Count, 1);

	// The first voice language without its model preselects nothing, even when a later one has it.
	Modal->Open(ItemOf(TEXT("g1")), EVornicNewPortalItemAction::LaunchPrimary,
		Lists({TEXT("French"), TEXT("German")}, {TEXT("English"), TEXT("Deutsch")}, {TEXT("deutsch")}));
	// The written column preselects its first entry without conditions; only the voice column
	// depends on a download.
	EXPECT_EQ(Modal->GetSelectedWritten(), TEXT("French"));
	EXPECT_TRUE(Modal->GetSelectedVoice().IsEmpty());
	EXPECT_EQ(Modal->ColumnSeparator->GetVisibility(), ESlateVisibility::HitTestInvisible);
	// The downloaded list says "deutsch" and the row "Deutsch", so the click is accepted only
	// because the two are matched without regard to case.
	EXPECT_TRUE(Modal->ClickVoiceRow(TEXT("Deutsch")));
	// A search hides rows (by name, any case) but keeps the choices.
	Modal->HandleSearchChanged(FText::FromString(TEXT("  fr ")));
	// The spaces around "fr" are dropped before matching. French contains it; German, English and
	// Deutsch do not, so the voice column comes out empty.
	EXPECT_EQ(Modal->GetWrittenRowNames(), TArray<FString>({TEXT("French")}));
	EXPECT_TRUE(Modal->GetVoiceRowNames().IsEmpty());
	Modal->HandleSearchChanged(FText::FromString(TEXT("GER")));
	EXPECT_TRUE(Modal->ClickWrittenRow(TEXT("German")));
	// Matches no row in either column, so both chosen rows are hidden when Start is pressed.
	Modal->HandleSearchChanged(FText::FromString(TEXT("zz")));
	Modal->GetStartButton()->OnClicked.Broadcast();
	EXPECT_EQ(Confirmed.Count, 2);
	EXPECT_EQ(Confirmed.Written, TEXT("German"));
	// The confirmed name has the row's spelling, not the lower-case one from the downloaded list.
	EXPECT_EQ(Confirmed.Voice, TEXT("Deutsch"));

	// Cancel dismisses and tells.
	int32 Cancels = 0;
	Modal->OnCancelled.AddLambda([&Cancels]() { ++Cancels; });
	Modal->Open(ItemOf(TEXT("g1")), EVornicNewPortalItemAction::LaunchPrimary, Lists({TEXT("French")}, {}, {}));
	Modal->GetCancelButton()->OnClicked.Broadcast();
	EXPECT_EQ(Cancels, 1);
	EXPECT_FALSE(Modal->IsOpen());

	// Each column scrolls its rows in a list with the portal's scroll-bar thumbs.
	int32 PortalLists = 0;
	Modal->WidgetTree->ForEachWidget([&PortalLists](UWidget* Widget) {
		if (const UScrollBox* List = Cast<UScrollBox>(Widget))
		{
			// Counts only scroll boxes whose thumb has the portal's colour. The voice column is
			// collapsed here for lack of languages, but its list is still in the widget tree and
			// makes up the second.
			PortalLists += List->WidgetBarStyle.NormalThumbImage.TintColor.GetSpecifiedColor() == FVornicNewPortalStyle::Well() ? 1 : 0;
		}
	});
	EXPECT_EQ(PortalLists, 2);
}

TEST_F(LaunchScreens, VoiceDownloadsReportInPlaceAndStaleReportsAreIgnored)
{
	FLangModal* Modal = Make<FLangModal>();
	ASSERT_NE(Modal, nullptr);
	TArray<FString> Events;
	Modal->OnLaunchEvent.AddLambda([&Events](FName Name, const FString& Key) { Events.Add(Name.ToString() + TEXT(" ") + Key); });
	Modal->Open(ItemOf(TEXT("demo-2")), EVornicNewPortalItemAction::LaunchPrimary, Lists({}, {TEXT("French"), TEXT("Dansk")}, {}));

	// A report for a download that was never started is stale.
	Modal->SetVoiceDownloadProgress(TEXT("French"), 0.4f);
	// -1 means that no download is known for the language, as distinct from 0, which is one that
	// has just started.
	EXPECT_EQ(Modal->GetVoiceDownloadProgress(TEXT("French")), -1.f);

	Modal->GetVoiceDownloadButton(TEXT("French"))->OnClicked.Broadcast();
	// The second start, while the first is still running, must not raise another request.
	Modal->StartVoiceDownload(TEXT("French"));
	EXPECT_EQ(Events, TArray<FString>({TEXT("Launch.DownloadVoice demo-2|French")})) << "one request per language and item";
	EXPECT_EQ(Modal->GetVoiceProgressText(TEXT("French")), TEXT("0%"));
	EXPECT_EQ(Modal->GetVoiceProgressFillWidth(TEXT("French")), 4.f);
	// The fill is 70 wide at full progress and never narrower than 4: 0.5 gives 35, 0.125 gives
	// 8.75, and -0.3 counts as 0 and gives 4. The text rounds to whole percents, so 12.5 becomes
	// 13%. The steps go downwards, so a lower report replaces a higher one.
	const struct
	{
		float Progress;
		const TCHAR* Text;
		float Width;
	} Steps[] = {{0.5f, TEXT("50%"), 35.f}, {0.125f, TEXT("13%"), 8.75f}, {-0.3f, TEXT("0%"), 4.f}};
	for (const auto& Step : Steps)
	{
		Modal->SetVoiceDownloadProgress(TEXT("French"), Step.Progress);
		EXPECT_EQ(Modal->GetVoiceProgressText(TEXT("French")), Step.Text) << Step.Progress;
		EXPECT_FLOAT_EQ(Modal->GetVoiceProgressFillWidth(TEXT("French")), Step.Width);
	}
	// Filtered out by the search, the value is kept and shown once the row is back.
	Modal->HandleSearchChanged(FText::FromString(TEXT("dan")));
	// Reported while the French row is hidden, so the value has to be kept apart from the row's
	// widgets.
	Modal->SetVoiceDownloadProgress(TEXT("French"), 0.66f);
	Modal->HandleSearchChanged(FText::GetEmpty());
	EXPECT_EQ(Modal->GetVoiceProgressText(TEXT("French")), TEXT("66%"));
	// Complete: pickable, not chosen.
	Modal->SetVoiceDownloadProgress(TEXT("French"), 1.f);
	EXPECT_EQ(Modal->GetVoiceDownloadProgress(TEXT("French")), 1.f);
	EXPECT_TRUE(Modal->GetSelectedVoice().IsEmpty());
	EXPECT_TRUE(Modal->ClickVoiceRow(TEXT("French")));
	EXPECT_EQ(Modal->GetSelectedVoice(), TEXT("French"));

	// A cleared download takes no more reports and offers the download again.
	Modal->StartVoiceDownload(TEXT("Dansk"));
	Modal->ClearVoiceDownload(TEXT("Dansk"));
	Modal->SetVoiceDownloadProgress(TEXT("Dansk"), 0.5f);
	// Full progress is tried as well as half, because a completion would otherwise make the row
	// pickable.
	Modal->SetVoiceDownloadProgress(TEXT("Dansk"), 1.f);
	EXPECT_EQ(Modal->GetVoiceDownloadProgress(TEXT("Dansk")), -1.f);
	EXPECT_NE(Modal->GetVoiceDownloadButton(TEXT("Dansk")), nullptr);

	// Another item does not inherit the model downloaded for this one.
	Modal->Open(ItemOf(TEXT("demo-3")), EVornicNewPortalItemAction::LaunchPrimary, Lists({}, {TEXT("French")}, {}));
	// The same modal object is reused, so the finished French download has to be tied to the
	// item's guid and not to the language alone.
	EXPECT_FALSE(Modal->IsVoiceDownloaded(TEXT("French")));
}

TEST_F(LaunchScreens, SimulatedDownloadsFinishOnTheTwelfthTick)
{
	FLangModal* Modal = Make<FLangModal>();
	ASSERT_NE(Modal, nullptr);
	Modal->bSimulateDownloads = true;
	TArray<FString> Events;
	Modal->OnLaunchEvent.AddLambda([&Events](FName Name, const FString& Key) { Events.Add(Name.ToString() + TEXT(" ") + Key); });
	Modal->Open(ItemOf(TEXT("demo-2")), EVornicNewPortalItemAction::LaunchPrimary, Lists({}, {TEXT("French")}, {}));
	Modal->StartVoiceDownload(TEXT("French"));
	// Ticks come every 0.2 seconds; the extra 0.01 keeps each wait just past a tick. The waits add
	// up to 0.21, 2.21 and 2.41 seconds, which is 1, 11 and 12 ticks. Steps of 0.09 fit the
	// figures: one shows 9%, eleven reach 0.99 and the twelfth passes 1.
	TickFor(0.21f);
	EXPECT_EQ(Modal->GetVoiceProgressText(TEXT("French")), TEXT("9%"));
	TickFor(0.2f * 10.f);
	// The single event is the download request; progress on the way raises none.
	EXPECT_EQ(Events.Num(), 1) << "not yet after eleven ticks";
	TickFor(0.2f);
	// The key names the language with the letters of its row.
	EXPECT_TRUE(Events.Last().Equals(TEXT("Launch.VoiceDownloaded demo-2|French"), ESearchCase::CaseSensitive)) << TCHAR_TO_UTF8(*Events.Last());
	EXPECT_TRUE(Modal->IsVoiceDownloaded(TEXT("French")));
}

TEST_F(LaunchScreens, APressOnALanguagesFlagPicksItsRow)
{
	// The flags are content assets.
	if (!FContentRegistry::Get().IsScanned())
	{
		// The registry is shared by the whole process, so an earlier test may have scanned it
		// already, and the work is then skipped.
		FContentRegistry::Get().Scan();
		FContentRegistry::Get().InstallAssetLoader();
	}
	UVornicNewPortalDesktopRoot* Root = MakeRoot();
	FLangModal* Modal = Root->LaunchLangModal;
	ASSERT_NE(Modal, nullptr);
	Show(Root);
	FVornicNewPortalLaunchLanguages Languages = Lists({TEXT("Fran\u00E7ais"), TEXT("Deutsch")}, {}, {});
	// Matched to the written names by position: "fr" belongs to the first row and "de" to the
	// second.
	Languages.WrittenLocales = {TEXT("fr"), TEXT("de")};
	Root->OpenLaunchLanguages(ItemOf(TEXT("g1")), EVornicNewPortalItemAction::LaunchPrimary, Languages);
	// The flags need to be laid out first, since their cached geometry is read below to aim the
	// mouse.
	TickSlate();
	TickSlate();
	TArray<UImage*> Flags;
	Modal->WidgetTree->ForEachWidget([&Flags](UWidget* Widget) {
		// An image counts as a flag when its brush holds a loaded resource, so a flag asset that
		// failed to load shows up as a wrong count.
		if (UImage* Image = Cast<UImage>(Widget); Image && Image->GetBrush().GetResourceObject())
		{
			Flags.Add(Image);
		}
	});
	ASSERT_EQ(Flags.Num(), 2);
	// The second flag is pressed because the first row is preselected on opening; pressing that
	// one would prove nothing.
	const FGeometry& Geometry = Flags[1]->GetCachedGeometry();
	const FVector2D Centre = Geometry.LocalToAbsolute(Geometry.GetLocalSize() * 0.5);
	// An image that was never arranged has no size, and the press would then miss the row for a
	// reason unrelated to picking.
	ASSERT_GT(Geometry.GetLocalSize().X, 1.0);
	// Sent through Slate's own hit testing, so the test also fails if the flag swallows the press
	// instead of leaving it to its row.
	FSlateApplication::Get().ProcessMouseButtonDownEvent(FPointerEvent(0, Centre, EKeys::LeftMouseButton));
	FSlateApplication::Get().ProcessMouseButtonUpEvent(FPointerEvent(0, Centre, EKeys::LeftMouseButton));
	EXPECT_EQ(Modal->GetSelectedWritten(), TEXT("Deutsch"));
	Root->RemoveFromParent();
}

TEST_F(LaunchScreens, APressOutsideTheCardDismissesTheLanguagesAndTheCardTakesFourFifthsOfTheHeight)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot();
	FLangModal* Modal = Root->LaunchLangModal;
	ASSERT_NE(Modal, nullptr);
	Show(Root);
	int32 Cancels = 0;
	Modal->OnCancelled.AddLambda([&Cancels]() { ++Cancels; });
	Root->OpenLaunchLanguages(ItemOf(TEXT("g1")), EVornicNewPortalItemAction::LaunchPrimary, Lists({TEXT("French")}, {}, {}));
	// The card's height is worked out from the window it is shown in, so a layout pass has to come
	// first: 1000 x 4/5 = 800.
	TickSlate();
	TickSlate();
	// The window is 1000 high: the card follows it, not the 560 it was built with.
	EXPECT_NEAR(Modal->DialogSizeBox->HeightOverride, 800.f, 0.5f);
	// A press on the card stays with it; one outside it (over the top bar's logo) dismisses.
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("LaunchLangSubtitle")));
	EXPECT_TRUE(Modal->IsOpen());
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("TopBarLogo")));
	EXPECT_FALSE(Modal->IsOpen());
	// Dismissing by a press outside raises the same event as the Cancel button, and once only over
	// both clicks.
	EXPECT_EQ(Cancels, 1);
	Root->RemoveFromParent();
}

TEST_F(LaunchScreens, NamesLineUpLeftUnderALeftToRightInterfaceAndTakeTheirLocalesFont)
{
	FLangModal* Modal = Make<FLangModal>();
	ASSERT_NE(Modal, nullptr);
	// Returns the first text block containing the name, or null. It is called again after each
	// opening so that it finds the rows of that opening.
	auto NameText = [Modal](const FString& Name) {
		UTextBlock* Found = nullptr;
		Modal->WidgetTree->ForEachWidget([&Found, &Name](UWidget* Widget) {
			UTextBlock* Text = Cast<UTextBlock>(Widget);
			// Under a right-to-left interface a Latin name carries direction marks around it.
			Found = !Found && Text && Text->GetText().ToString().Contains(Name) ? Text : Found;
		});
		return Found;
	};
	const FString Arabic = TEXT("\u0627\u0644\u0639\u0631\u0628\u064A\u0629");
	FVornicNewPortalLaunchLanguages Languages = Lists({Arabic, TEXT("English")}, {}, {});
	// Shorter than the names: the second row keeps the body font.
	Languages.WrittenLocales = {TEXT("ar")};
	// The culture applies to the whole process, and the loop ends on Arabic, so the earlier one is
	// put back afterwards for the tests that follow.
	const FString Saved = FInternationalization::Get().GetCurrentCulture()->GetName();
	// Under a right-to-left interface the names keep the flow's justification of every text.
	struct FCase
	{
		const TCHAR* Culture;
		ETextJustify::Type Expected;
	};
	for (const FCase& Case : {FCase{TEXT("en"), ETextJustify::InvariantLeft}, FCase{TEXT("ar"), ETextJustify::InvariantRight}})
	{
		// Set before opening, because the rows take their justification from the interface culture
		// when the dialog opens.
		ASSERT_TRUE(FInternationalization::Get().SetCurrentCulture(Case.Culture));
		Modal->Open(ItemOf(TEXT("g1")), EVornicNewPortalItemAction::LaunchPrimary, Languages);
		UTextBlock* ArabicName = NameText(Arabic);
		UTextBlock* EnglishName = NameText(TEXT("English"));
		ASSERT_TRUE(ArabicName && EnglishName);
		EXPECT_EQ(ArabicName->Justification, Case.Expected) << TCHAR_TO_UTF8(Case.Culture);
		// Both names are expected on the same side: the interface decides it, not the script a
		// name is written in.
		EXPECT_EQ(EnglishName->Justification, Case.Expected) << TCHAR_TO_UTF8(Case.Culture);
		// The font follows the row's own locale, so it stays the same under both interface
		// cultures.
		EXPECT_EQ(ArabicName->GetFont(), FVornicNewPortalStyle::FontForCulture(TEXT("ar"), 11.f, TEXT("Bold")));
		EXPECT_EQ(EnglishName->GetFont(), FVornicNewPortalStyle::Font(11.f, TEXT("Bold")));
	}
	FInternationalization::Get().SetCurrentCulture(Saved);
}
