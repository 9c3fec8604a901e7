// The notes panel built on screen: the list's grouping, sorting, headers and empty texts, the pickers,
// cards with their threads, the compose and read surfaces of the open note, and recording rows.
#include "../NewPortalUI/PortalScreenFixture.h"

#include "Components/EditableTextBox.h"
#include "Components/HorizontalBox.h"
#include "Components/MultiLineEditableTextBox.h"
#include "Components/Overlay.h"
#include "Components/PanelWidget.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Components/WidgetSwitcher.h"
#include "Components/WrapBox.h"
#include "GUI/SceneUI/Tools/VornicSceneUINotesPanel.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"

using VornicNewPortalTests::FPortalScreenTest;

namespace
{
	// Every plain text under a widget, in tree order (glyphs left out).
	void NotesPanelTexts(UWidget* Widget, TArray<FString>& Out)
	{
		// Lets callers pass the result of a failed lookup, and ends a branch whose child is null.
		if (!Widget)
		{
			return;
		}
		// Glyph icons are text blocks too, so the cast alone would let them in and mix icon
		// characters with the labels.
		if (UTextBlock* Text = Cast<UTextBlock>(Widget); Text && !Widget->IsA<UVornicNewPortalGlyphIcon>())
		{
			Out.Add(Text->GetText().ToString());
		}
		// Only panel widgets are descended into. Children are visited first to last after their
		// parent, which lets tests compare whole lists and take the first text as a row's title.
		// Visibility isn't checked, so collapsed texts are collected as well.
		if (UPanelWidget* Panel = Cast<UPanelWidget>(Widget))
		{
			for (int32 Index = 0; Index < Panel->GetChildrenCount(); ++Index)
			{
				NotesPanelTexts(Panel->GetChildAt(Index), Out);
			}
		}
	}

	// The same walk, collecting widgets of one type. It goes on below a match, so nested matches
	// are found, and results keep the tree order that tests rely on when they index them.
	template <typename T>
	void NotesPanelFind(UWidget* Widget, TArray<T*>& Out)
	{
		if (!Widget)
		{
			return;
		}
		if (T* Found = Cast<T>(Widget))
		{
			Out.Add(Found);
		}
		if (UPanelWidget* Panel = Cast<UPanelWidget>(Widget))
		{
			for (int32 Index = 0; Index < Panel->GetChildrenCount(); ++Index)
			{
				NotesPanelFind(Panel->GetChildAt(Index), Out);
			}
		}
	}

	// A note with just the fields the list works with: Label is its title there, Date its group
	// and Stamp its sort key. Everything else keeps its default, which leaves it the user's own,
	// neither a draft nor a reply.
	FVornicSceneUINote NotesPanelNote(const TCHAR* Id, const TCHAR* Label, const TCHAR* Date, const TCHAR* Stamp)
	{
		FVornicSceneUINote Note;
		Note.Id = Id;
		Note.Label = Label;
		Note.Date = Date;
		Note.Stamp = Stamp;
		Note.When = TEXT("10:00");
		return Note;
	}

	// Builds the panel without a viewport, with its events bound to Log after the layout exists.
	// Setters may rebuild the list or the open page, so tests look widgets up again after a change
	// and don't reuse earlier pointers.
	class SceneUINotesPanel : public FPortalScreenTest
	{
	protected:
		void SetUp() override
		{
			FPortalScreenTest::SetUp();
			Panel = CreateWidget<UVornicSceneUINotesPanel>(World(), UVornicSceneUINotesPanel::StaticClass());
			ASSERT_TRUE(Panel->EnsureLayoutBuilt());
			// Enums are logged as numbers, so "scope:1" below is Everyone and "grouping:3" is
			// Name.
			Panel->OnScopeChanged.AddLambda([this](EVornicSceneUINoteScope Scope) { Log.Add(FString::Printf(TEXT("scope:%d"), int32(Scope))); });
			Panel->OnGroupingChanged.AddLambda([this](EVornicSceneUINoteGrouping G) { Log.Add(FString::Printf(TEXT("grouping:%d"), int32(G))); });
			Panel->OnPinFocusChanged.AddLambda([this](const FString& Who) { Log.Add(TEXT("pins:") + Who); });
			Panel->OnReplyStarted.AddLambda([this](const FString& Id) { Log.Add(TEXT("reply:") + Id); });
			Panel->OnNoteOpened.AddLambda([this](const FString& Id) { Log.Add(TEXT("opened:") + Id); });
			Panel->OnNoteClosed.AddLambda([this]() { Log.Add(TEXT("closed")); });
			Panel->OnNoteTitle.AddLambda([this](const FString& Id, const FString& Text) { Log.Add(TEXT("title:") + Id + TEXT("=") + Text); });
			Panel->OnCreateNote.AddLambda([this]() { Log.Add(TEXT("create")); });
		}

		// The list below the pickers: "# LABEL" for a header, the card's title otherwise.
		TArray<FString> ListRows() const
		{
			TArray<FString> Rows;
			// The first three children are the pickers, and the rows start after them.
			for (int32 Index = 3; Index < Panel->ListHost->GetChildrenCount(); ++Index)
			{
				UWidget* Row = Panel->ListHost->GetChildAt(Index);
				TArray<FString> Texts;
				NotesPanelTexts(Row, Texts);
				const FString First = Texts.IsEmpty() ? FString() : Texts[0];
				// A header is recognised by being a horizontal box. A card built as one would be
				// taken for a header here.
				Rows.Add(Row->IsA<UHorizontalBox>() ? TEXT("# ") + First : First);
			}
			return Rows;
		}
		// A portal text button of the page by its label.
		static UVornicNewPortalTextButton* ButtonLabelled(UWidget* Root, const FString& Label)
		{
			TArray<UVornicNewPortalTextButton*> Buttons;
			NotesPanelFind(Root, Buttons);
			for (UVornicNewPortalTextButton* Button : Buttons)
			{
				// FString comparison ignores letter case. The first match in tree order is
				// returned, so a label that occurs more than once gives the topmost button.
				if (Button->LabelText == Label)
				{
					return Button;
				}
			}
			return nullptr;
		}

		UVornicSceneUINotesPanel* Panel = nullptr;
		TArray<FString> Log;
	};
}

// Goes through the groups by time, the groups by name, the search and the two empty texts. The
// notes are passed in an order that differs from the expected one, so the list has to sort them
// itself.
TEST_F(SceneUINotesPanel, TheListGroupsAndSortsItsCardsUnderHeaders)
{
	// Has the same date as others but must appear under the drafts header and not under Dec 1.
	FVornicSceneUINote Draft = NotesPanelNote(TEXT("a"), TEXT("Draft one"), TEXT("Dec 1"), TEXT("2026-12-01 09:00"));
	Draft.bDraft = true;
	// This note and the reply below carry the latest stamps, so they would head the Dec 1 group if
	// they weren't filtered out.
	FVornicSceneUINote Theirs = NotesPanelNote(TEXT("e"), TEXT("Not mine"), TEXT("Dec 1"), TEXT("2026-12-01 12:00"));
	Theirs.bMine = false;
	FVornicSceneUINote Reply = NotesPanelNote(TEXT("r"), TEXT("A reply"), TEXT("Dec 1"), TEXT("2026-12-01 13:00"));
	Reply.bReply = true;
	Panel->SetNotes({NotesPanelNote(TEXT("d"), TEXT("Undated"), TEXT(""), TEXT("2026-11-01 08:00")), Draft,
		NotesPanelNote(TEXT("b"), TEXT("Older"), TEXT("Dec 1"), TEXT("2026-12-01 10:00")), Theirs, Reply,
		NotesPanelNote(TEXT("c"), TEXT("Newer"), TEXT("Dec 1"), TEXT("2026-12-01 11:00"))});
	EXPECT_EQ(Panel->Views->GetActiveWidgetIndex(), 0);
	// Within a group the later stamp comes first: 11:00 "Newer" is above 10:00 "Older". The note
	// without a date goes last.
	EXPECT_EQ(ListRows(), (TArray<FString>{TEXT("# DRAFTS"), TEXT("Draft one"), TEXT("# DEC 1"), TEXT("Newer"), TEXT("Older"), TEXT("# UNFILED"),
							  TEXT("Undated")}))
		<< "their note and replies are not listed; empty keys after drafts are unfiled";

	// By name: initials, ASCII case folded, "#" for the rest, the word "Note" for no label.
	Panel->PickGrouping(EVornicSceneUINoteGrouping::Name);
	Panel->SetNotes({NotesPanelNote(TEXT("1"), TEXT("banana"), TEXT(""), TEXT("1")), NotesPanelNote(TEXT("2"), TEXT("Avocado"), TEXT(""), TEXT("2")),
		NotesPanelNote(TEXT("3"), TEXT("3d view"), TEXT(""), TEXT("3")), NotesPanelNote(TEXT("4"), TEXT(""), TEXT(""), TEXT("4")),
		NotesPanelNote(TEXT("5"), TEXT("apple"), TEXT(""), TEXT("5"))});
	// "3d view" starts with a digit and is filed under "#", ahead of the letters. "apple" and
	// "Avocado" share the group A whatever their case, and the note without a label is filed under
	// N for "Note".
	EXPECT_EQ(ListRows(), (TArray<FString>{TEXT("# #"), TEXT("3d view"), TEXT("# A"), TEXT("apple"), TEXT("Avocado"), TEXT("# B"), TEXT("banana"),
							  TEXT("# N"), TEXT("Note")}));
	// Only the choice of grouping was reported; replacing the notes raises nothing.
	EXPECT_EQ(Log, TArray<FString>{TEXT("grouping:3")});

	// The search: a letter-case change only keeps the field; no match says so.
	Panel->HandleSearchChanged(FText::FromString(TEXT("AV")));
	EXPECT_EQ(ListRows(), (TArray<FString>{TEXT("# A"), TEXT("Avocado")}));
	// The box is kept to compare pointers: a rebuilt list would have made a new one in the middle
	// of the user's typing.
	UEditableTextBox* Field = Panel->SearchBox;
	Panel->HandleSearchChanged(FText::FromString(TEXT("av")));
	EXPECT_EQ(Panel->SearchBox, Field) << "no rebuild";
	EXPECT_EQ(Panel->SearchText, TEXT("AV"));
	Panel->HandleSearchChanged(FText::FromString(TEXT("zebra")));
	EXPECT_EQ(ListRows(), TArray<FString>{TEXT("No note says that.")});
	Panel->HandleSearchChanged(FText::GetEmpty());
	// The search is cleared first, so the empty list gets the text for no notes and not the one
	// for no match.
	Panel->SetNotes({});
	EXPECT_EQ(ListRows(), TArray<FString>{TEXT("No notes yet. Create one and it goes straight to the dashboard.")});

	UVornicNewPortalTextButton* Create = ButtonLabelled(Panel->ListHost, TEXT("Create note"));
	ASSERT_NE(Create, nullptr);
	// Broadcasting runs the click handler directly. It doesn't depend on the button being enabled
	// or on screen.
	Create->OnClicked.Broadcast();
	EXPECT_EQ(Log.Last(), TEXT("create"));
}

// Scope and grouping depend on each other: People belongs to the Everyone scope, so a change of
// scope, by the user or by a withdrawn permission, also moves the grouping. The pin focus is
// independent of both.
TEST_F(SceneUINotesPanel, ScopeAndViewByKeepTheGroupingValidAndThePinFocusFollowsTheEye)
{
	FVornicSceneUINote Ann = NotesPanelNote(TEXT("1"), TEXT("Hers"), TEXT(""), TEXT("1"));
	Ann.Who = TEXT("Ann");
	Ann.bMine = false;
	FVornicSceneUINote Mine = NotesPanelNote(TEXT("2"), TEXT("Mine"), TEXT(""), TEXT("2"));
	Mine.Who = TEXT("Me");
	Panel->SetNotes({Ann, Mine});

	// Others not allowed: the "All" segment is disabled with the reason.
	Panel->SetOthersAllowed(false, TEXT("Sharing is off"));
	UVornicNewPortalTextButton* All = ButtonLabelled(Panel->ListHost, TEXT("All"));
	ASSERT_NE(All, nullptr);
	EXPECT_FALSE(All->GetIsEnabled());
	// Calls past the disabled button, so PickScope has to check the permission itself.
	Panel->PickScope(EVornicSceneUINoteScope::Everyone);
	EXPECT_TRUE(Log.IsEmpty());

	Panel->SetOthersAllowed(true, FString());
	ButtonLabelled(Panel->ListHost, TEXT("All"))->OnClicked.Broadcast();
	EXPECT_EQ(Panel->Scope, EVornicSceneUINoteScope::Everyone);
	// The grouping moves to People along with the scope.
	EXPECT_EQ(Panel->Grouping, EVornicSceneUINoteGrouping::People);
	EXPECT_EQ(ListRows(), (TArray<FString>{TEXT("# ANN"), TEXT("Hers"), TEXT("# ME"), TEXT("Mine")}));
	EXPECT_NE(ButtonLabelled(Panel->ListHost, TEXT("Users")), nullptr);
	// The current segment again: nothing.
	ButtonLabelled(Panel->ListHost, TEXT("All"))->OnClicked.Broadcast();
	// One entry for two clicks. The grouping that changed with the scope raised no event of its
	// own.
	EXPECT_EQ(Log, TArray<FString>{TEXT("scope:1")});

	// Without cards there is nothing to view by; cards bring "Users" and "Cards" back.
	Panel->SetHasCards(false);
	// Looked up again after each change, since the pickers follow what there is to view by.
	EXPECT_EQ(ButtonLabelled(Panel->ListHost, TEXT("Users")), nullptr);
	Panel->SetHasCards(true);
	EXPECT_NE(ButtonLabelled(Panel->ListHost, TEXT("Cards")), nullptr);

	// The eye of Ann's group shows only her pins, and again everyone's; it survives a scope change.
	TArray<UVornicNewPortalIconButton*> Eyes;
	NotesPanelFind(Panel->ListHost, Eyes);
	// Keeps just the eyes, one for each person's group. Tree order puts Ann's first, as her group
	// is listed first.
	Eyes.RemoveAll([](const UVornicNewPortalIconButton* B) { return B->GetGlyph() != FName(TEXT("eye-off")); });
	ASSERT_EQ(Eyes.Num(), 2);
	Eyes[0]->OnClicked.Broadcast();
	EXPECT_EQ(Panel->PinFocus, TEXT("Ann"));
	Log.Reset();

	// Others forbidden again: back to the user's own by time, without a scope event.
	Panel->SetOthersAllowed(false, TEXT("Sharing is off"));
	// The scope falls back because other people's notes may no longer be shown, and the grouping
	// goes with it, as People has no use in a list of one's own notes.
	EXPECT_EQ(Panel->Scope, EVornicSceneUINoteScope::Mine);
	EXPECT_EQ(Panel->Grouping, EVornicSceneUINoteGrouping::Time);
	EXPECT_EQ(Panel->PinFocus, TEXT("Ann"));
	EXPECT_TRUE(Log.IsEmpty());
	// Ann's note is gone. A single group of undated notes gets no header either.
	EXPECT_EQ(ListRows(), TArray<FString>{TEXT("Mine")});
}

// At most one thread is open, remembered in ExpandedThreadId. The first card is read folded, open
// and folded again to see its replies come and go.
TEST_F(SceneUINotesPanel, CardsUnfoldOneThreadAndTheReplyButtonFollowsTheSignIn)
{
	FVornicSceneUINote Note = NotesPanelNote(TEXT("n1"), TEXT(""), TEXT(""), TEXT("1"));
	Note.bMandatory = true;
	Note.Description = TEXT("Leaking valve");
	Note.Report = EVornicNoteReport::Sending;
	FVornicSceneUINoteReplyRow Theirs;
	Theirs.Id = TEXT("r1");
	Theirs.Who = TEXT("Ann");
	Theirs.When = TEXT("09:00");
	Theirs.Text = TEXT("Seen it");
	Theirs.bFromViewer = false;
	Theirs.Report = EVornicNoteReport::Sent;
	// Copied from the other reply and then changed where the two must differ, so time and text are
	// the same in both.
	FVornicSceneUINoteReplyRow Own = Theirs;
	Own.Id = TEXT("r2");
	Own.Who = TEXT("Me");
	Own.bMine = true;
	Own.bFromViewer = true;
	Own.Report = EVornicNoteReport::Local;
	Note.Replies = {Theirs, Own};
	Panel->SetNotes({Note, NotesPanelNote(TEXT("n2"), TEXT("Other"), TEXT(""), TEXT("0"))});

	TArray<FString> Card;
	// Row 3 is the first one after the pickers. The note is there because its stamp "1" sorts
	// above the other's "0", and undated notes have no header to take the place.
	NotesPanelTexts(Panel->ListHost->GetChildAt(3), Card);
	// The third text is the glyph line: a pilcrow for the description and an arrow with 2 for the
	// two replies.
	EXPECT_EQ(Card, (TArray<FString>{TEXT("Note"), TEXT("Required"), TEXT("\u00B6  \u21A92"), TEXT("10:00"), TEXT("\u2191")}))
		<< "an empty label reads Note; a note being sent shows the up arrow";

	Panel->ToggleThread(TEXT("n1"));
	TArray<FString> Open;
	NotesPanelTexts(Panel->ListHost->GetChildAt(3), Open);
	EXPECT_TRUE(Open.Contains(TEXT("Leaking valve")));
	// bFromViewer decides the ending: false reads "on the dashboard", true reads "in the scene".
	EXPECT_TRUE(Open.Contains(TEXT("Ann \u00B7 09:00 \u00B7 on the dashboard")));
	EXPECT_TRUE(Open.Contains(TEXT("Me \u00B7 09:00 \u00B7 in the scene")));
	// Ann's reply is marked Sent, which is the state a check mark would stand for.
	EXPECT_FALSE(Open.Contains(TEXT("\u2713"))) << "others' replies show no mark";
	TArray<UVornicNewPortalIconButton*> Icons;
	NotesPanelFind(Panel->ListHost->GetChildAt(3), Icons);
	EXPECT_EQ(Icons.FilterByPredicate([](const UVornicNewPortalIconButton* B) { return B->GetGlyph() == FName(TEXT("pencil")); }).Num(), 1)
		<< "only the user's own reply can be edited";

	// A second card's toggle folds the first.
	Panel->ToggleThread(TEXT("n2"));
	EXPECT_EQ(Panel->ExpandedThreadId, TEXT("n2"));
	TArray<FString> Folded;
	NotesPanelTexts(Panel->ListHost->GetChildAt(3), Folded);
	EXPECT_FALSE(Folded.Contains(TEXT("Leaking valve")));
	// The first card is folded by now, so the button found belongs to n2.
	UVornicNewPortalTextButton* Reply = ButtonLabelled(Panel->ListHost, TEXT("Reply"));
	ASSERT_NE(Reply, nullptr) << "a note without replies still has the Reply button";

	// From the list the way back is empty; signed out the button is off and raises nothing.
	Panel->BackNoteId = TEXT("stale");
	Reply->OnClicked.Broadcast();
	EXPECT_EQ(Log.Last(), TEXT("reply:n2"));
	EXPECT_TRUE(Panel->BackNoteId.IsEmpty());
	Panel->SetSignedIn(false, TEXT("Signed out"));
	Panel->RebuildListView();
	// The rebuild made new buttons, so the old pointer isn't used again.
	Reply = ButtonLabelled(Panel->ListHost, TEXT("Reply"));
	EXPECT_FALSE(Reply->GetIsEnabled());
	const int32 Before = Log.Num();
	// Calls past the disabled button: StartReply has to refuse by itself while signed out.
	Panel->StartReply(TEXT("n2"));
	EXPECT_EQ(Log.Num(), Before);
}

// Follows one note through editing, a visit to its reply, sending, signing out and its removal.
// The open page must stay in step with the notes pushed in without losing uncommitted text.
TEST_F(SceneUINotesPanel, TheComposeSurfaceReportsEditsAndKeepsWhatIsTyped)
{
	FVornicSceneUINote Parent = NotesPanelNote(TEXT("p"), TEXT("Parent"), TEXT(""), TEXT("1"));
	Parent.Title = TEXT("Parent");
	FVornicSceneUINote Reply = NotesPanelNote(TEXT("q"), TEXT("Re"), TEXT(""), TEXT("2"));
	Reply.bReply = true;
	Reply.ReplyTo = TEXT("Parent");
	Reply.Report = EVornicNoteReport::Failed;
	Reply.ReportWhy = TEXT("The dashboard refused it");
	Panel->SetNotes({Parent, Reply});

	// The note's id is "p"; ids match without regard to letter case.
	Panel->OpenCompose(TEXT("P"));
	EXPECT_EQ(Panel->Views->GetActiveWidgetIndex(), 1);
	ASSERT_NE(Panel->TitleBox, nullptr);
	ASSERT_NE(Panel->DescriptionBox, nullptr);
	EXPECT_EQ(Panel->TitleBox->GetText().ToString(), TEXT("Parent"));
	EXPECT_NE(ButtonLabelled(Panel->ComposeHost, TEXT("Save")), nullptr);
	EXPECT_NE(ButtonLabelled(Panel->ComposeHost, TEXT("Draw")), nullptr);

	// Typed but not committed: a refresh of the same note keeps it.
	Panel->DescriptionBox->SetText(FText::FromString(TEXT("half a thought")));
	// Passes a copy, so the argument isn't the very array that SetNotes replaces.
	Panel->SetNotes(TArray<FVornicSceneUINote>(Panel->Notes));
	EXPECT_EQ(Panel->DescriptionBox->GetText().ToString(), TEXT("half a thought"));
	Panel->HandleTitleCommitted(FText::FromString(TEXT("Valve")), ETextCommit::OnUserMovedFocus);
	// The row is updated at once, without waiting for new notes from outside.
	EXPECT_EQ(Panel->FindRow(TEXT("p"))->Label, TEXT("Valve"));

	// Into the reply from its parent and back again.
	Panel->BackNoteId = TEXT("p");
	Panel->OpenCompose(TEXT("q"));
	EXPECT_EQ(Panel->BackNoteId, TEXT("p"));
	EXPECT_EQ(Panel->TitleBox, nullptr) << "replies have no title";
	EXPECT_EQ(ButtonLabelled(Panel->ComposeHost, TEXT("Draw")), nullptr);
	// The failed report turns the save button into "Send again", and the reason is shown on the
	// page.
	ASSERT_NE(ButtonLabelled(Panel->ComposeHost, TEXT("Send again")), nullptr);
	TArray<FString> Texts;
	NotesPanelTexts(Panel->ComposeHost, Texts);
	EXPECT_TRUE(Texts.Contains(TEXT("Replying to Parent")));
	EXPECT_TRUE(Texts.Contains(TEXT("The dashboard refused it")));
	// With BackNoteId set the button leads to the parent and not to the list, and uses the id up
	// on the way.
	ButtonLabelled(Panel->ComposeHost, TEXT("Back to Notes"))->OnClicked.Broadcast();
	EXPECT_EQ(Panel->OpenNoteId, TEXT("p"));
	EXPECT_TRUE(Panel->BackNoteId.IsEmpty());
	// Going from one note to another raises no "closed"; that is kept for leaving the page.
	EXPECT_EQ(Log, (TArray<FString>{TEXT("opened:P"), TEXT("title:P=Valve"), TEXT("opened:q"), TEXT("opened:p")}));

	// While the note is being sent its save button says so and takes no click.
	int32 Saves = 0;
	// The lambda holds a reference to a local variable, so it is valid only while this test body
	// runs.
	Panel->OnSaveNote.AddLambda([&Saves](const FString&) { ++Saves; });
	TArray<FVornicSceneUINote> Sending = Panel->Notes;
	// Index 0 is the open parent, because the panel keeps the notes in the order they were given.
	Sending[0].Report = EVornicNoteReport::Sending;
	Panel->SetNotes(Sending);
	UVornicNewPortalTextButton* Busy = ButtonLabelled(Panel->ComposeHost, TEXT("Saving\u2026"));
	ASSERT_NE(Busy, nullptr);
	EXPECT_FALSE(Busy->GetIsEnabled());
	// The broadcast reaches the handler although the button is disabled, so the handler has to be
	// the one that ignores it.
	Busy->OnClicked.Broadcast();
	EXPECT_EQ(Saves, 0);
	Sending[0].Report = EVornicNoteReport::Local;
	Panel->SetNotes(Sending);
	ButtonLabelled(Panel->ComposeHost, TEXT("Save"))->OnClicked.Broadcast();
	EXPECT_EQ(Saves, 1);

	// Signed out: the plate explains, saving is off.
	Panel->SetSignedIn(false, FString());
	// Unlike the list in the previous test, the open page is read without asking for a rebuild.
	UVornicNewPortalTextButton* Save = ButtonLabelled(Panel->ComposeHost, TEXT("Save"));
	ASSERT_NE(Save, nullptr);
	EXPECT_FALSE(Save->GetIsEnabled());

	// A note that disappears closes the page once.
	Log.Reset();
	Panel->SetNotes({Reply});
	EXPECT_EQ(Panel->Views->GetActiveWidgetIndex(), 0);
	// Opening an unknown id does nothing, and since no page is open any more it doesn't raise a
	// second "closed".
	Panel->OpenCompose(TEXT("missing"));
	EXPECT_EQ(Log, TArray<FString>{TEXT("closed")});
}

// Someone else's note opens as text without edit boxes. The first part checks how its author line
// is put together, the second how a recording's row follows playback.
TEST_F(SceneUINotesPanel, TheReadSurfaceNamesTheAuthorAndRecordingsShowTheirProgress)
{
	const struct
	{
		// The dot stands only between a name and a date or time, and date and time are joined by a
		// space. With all three empty there is no line at all, marked here by nullptr.
		const TCHAR* Who;
		const TCHAR* Date;
		const TCHAR* When;
		const TCHAR* Line;
	} Cases[] = {
		{TEXT("Ann"), TEXT("Dec 1"), TEXT("10:00"), TEXT("Ann \u00B7 Dec 1 10:00")},
		{TEXT(""), TEXT("Dec 1"), TEXT("10:00"), TEXT("Dec 1 10:00")},
		{TEXT("Ann"), TEXT(""), TEXT(""), TEXT("Ann")},
		{TEXT("Ann"), TEXT(""), TEXT("10:00"), TEXT("Ann \u00B7 10:00")},
		{TEXT(""), TEXT(""), TEXT(""), nullptr},
	};
	for (const auto& Case : Cases)
	{
		FVornicSceneUINote Theirs = NotesPanelNote(TEXT("t"), TEXT("Theirs"), Case.Date, TEXT("1"));
		Theirs.bMine = false;
		Theirs.Who = Case.Who;
		Theirs.When = Case.When;
		Panel->SetNotes({Theirs});
		Panel->OpenCompose(TEXT("t"));
		TArray<FString> Texts;
		// The second child of the page holds the title and the author line, so exactly these texts
		// can be compared without the rest of the page.
		NotesPanelTexts(Panel->ComposeHost->GetChildAt(1), Texts);
		EXPECT_EQ(Texts, Case.Line ? (TArray<FString>{TEXT("Theirs"), Case.Line}) : TArray<FString>{TEXT("Theirs")}) << TCHAR_TO_UTF8(Case.Who) << "|" << TCHAR_TO_UTF8(Case.Date);
	}
	EXPECT_EQ(Panel->TitleBox, nullptr);
	EXPECT_EQ(Panel->DescriptionBox, nullptr);

	FVornicSceneUINote Theirs = NotesPanelNote(TEXT("t"), TEXT("Theirs"), TEXT(""), TEXT("1"));
	Theirs.bMine = false;
	FVornicSceneUINoteRecording Clip;
	Clip.Id = TEXT("1");
	Clip.Name = TEXT("Recording 1");
	Clip.Duration = TEXT("00:07");
	Theirs.Recordings = {Clip};
	// The loop left note "t" open, so pushing it again with a recording refreshes the page in
	// place.
	Panel->SetNotes({Theirs});
	// Rows are keyed by note id and recording id with a slash between them, so recordings of
	// different notes can share an id.
	UTextBlock* Duration = Panel->RecordingDurationTexts.FindRef(TEXT("t/1"));
	ASSERT_NE(Duration, nullptr);
	// The note id is given in the other letter case and still finds its row. The text block is
	// updated in place, which is why the pointer taken above stays usable.
	Panel->SetRecordingProgress(TEXT("T"), TEXT("1"), TEXT("00:03 / 00:07"));
	EXPECT_EQ(Duration->GetText().ToString(), TEXT("00:03 / 00:07"));
	EXPECT_EQ(Duration->ColorAndOpacity.GetSpecifiedColor(), FVornicNewPortalStyle::Accent());
	// An empty progress means that playback is over: the recording's own duration and the normal
	// colour come back.
	Panel->SetRecordingProgress(TEXT("t"), TEXT("1"), FString());
	EXPECT_EQ(Duration->GetText().ToString(), TEXT("00:07"));
	EXPECT_EQ(Duration->ColorAndOpacity.GetSpecifiedColor(), FVornicNewPortalStyle::Text5());
	TArray<UVornicNewPortalIconButton*> Icons;
	NotesPanelFind(Panel->ComposeHost, Icons);
	EXPECT_FALSE(Icons.ContainsByPredicate([](const UVornicNewPortalIconButton* B) { return B->GetGlyph() == FName(TEXT("trash-2")); }))
		<< "nothing is deleted from someone else's note";
}

// GlyphsOf is static and works from the note alone, so this test needs no fixture or panel.
TEST(SceneUINotesGlyphs, TheGlyphLineCountsWhatANoteHolds)
{
	FVornicSceneUINote Note;
	EXPECT_EQ(UVornicSceneUINotesPanel::GlyphsOf(Note), FString());
	Note.Description = TEXT("words");
	Note.Recordings.SetNum(3);
	Note.Snapshots.SetNum(1);
	Note.StrokeCount = 12;
	Note.Replies.SetNum(1);
	// The order is description, recordings, snapshots, strokes and replies, with two spaces
	// between them. A number follows only from 2 upwards, as with the 3 recordings, while the
	// drawing gets a bare pencil although it has 12 strokes.
	EXPECT_EQ(UVornicSceneUINotesPanel::GlyphsOf(Note), TEXT("\u00B6  \u266A3  \u25A6  \u270E  \u21A9"));
}
