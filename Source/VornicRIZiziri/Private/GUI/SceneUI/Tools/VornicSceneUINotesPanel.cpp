/*
 * Shows a scene's notes as a searchable, grouped list and swaps to a second view when one of them
 * is opened. The setters and the click handlers change a few state fields, then call
 * RebuildListView or RebuildOpenView, which drop their widgets and make them again from that
 * state. For the list, GatherVisible filters and sorts the rows, GroupOf names the group of a row,
 * and BuildNoteRow draws its card. User actions that concern other code go out as broadcasts.
 * State may be set before BuildPanelContent has run: the rebuilds return while their host is
 * missing, and the first build picks that state up.
 */
#include "GUI/SceneUI/Tools/VornicSceneUINotesPanel.h"

#include "Algo/Sort.h"
#include "Components/Border.h"
#include "Components/EditableTextBox.h"
#include "Components/HorizontalBox.h"
#include "Components/MultiLineEditableTextBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Components/WidgetSwitcher.h"
#include "Components/WrapBox.h"
#include "GUI/Tour/VornicTourAnchors.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "System/VornicRIZiziriGlobals.h"

#include <cwctype>

namespace VornicSceneUINotesPanel
{
	// Key under which a recording's duration text, duration and progress are stored. It has to
	// give the same string as RowsRecordingSlot, which fills two of those maps; "Note-1" and
	// "Rec-1" give "note-1/rec-1" in both, so the case of the ids does not matter.
	FString RecordingSlot(const FString& Key, const FString& RecordingId)
	{
		return (Key + TEXT("/") + RecordingId).ToLower();
	}

	bool SameText(const FString& A, const FString& B)
	{
		return A.Equals(B, ESearchCase::IgnoreCase);
	}

	// Label used for a note that has none. Sorting and grouping by name use the same word as the
	// card title, so an unnamed note sits where its visible title belongs.
	FString NoteWord()
	{
		return VornicNewPortalLoc(TEXT("Note"), TEXT("Note"));
	}

	// Internal group key, not display text: GroupOf returns it for drafts and BuildGroupHeader
	// replaces it with the localized heading.
	const TCHAR* const DraftsKey = TEXT("drafts");

	// One glyph, followed by the count when there are more than one.
	void AddCounted(TArray<FString>& Tokens, const TCHAR* Glyph, int32 Count)
	{
		// A count of 0 adds nothing, 1 adds the bare glyph and 3 adds the glyph followed by "3".
		if (Count == 1)
		{
			Tokens.Add(Glyph);
		}
		else if (Count > 1)
		{
			Tokens.Add(FString::Printf(TEXT("%s%d"), Glyph, Count));
		}
	}
}

FString UVornicSceneUINotesPanel::PanelTitle() const
{
	return VornicNewPortalLoc(TEXT("Notes"), TEXT("Notes"));
}

// Ids are compared without case. The result points into Notes, so it holds only until Notes is
// next changed, and it is null for an unknown id.
const FVornicSceneUINote* UVornicSceneUINotesPanel::FindRow(const FString& Key) const
{
	return Notes.FindByPredicate([&Key](const FVornicSceneUINote& Row) { return Row.Id.Equals(Key, ESearchCase::IgnoreCase); });
}

// Builds the two views once; later changes refill the hosts and leave the switcher in place.
void UVornicSceneUINotesPanel::BuildPanelContent(UVerticalBox* Body)
{
	UVerticalBox* Scroll = NewPanelScrollBody(Body);
	Views = NewWidget<UWidgetSwitcher>();
	ListHost = NewWidget<UVerticalBox>();
	ComposeHost = NewWidget<UVerticalBox>();
	if (!Scroll || !Views || !ListHost || !ComposeHost)
	{
		return;
	}
	AddTo(Scroll, Views);
	// The order of these two calls fixes the switcher indices: 0 is the list and 1 the open note.
	// SetNotes and OpenCompose rely on those numbers.
	AddTo(Views, ListHost);
	AddTo(Views, ComposeHost);
	// Filling both hosts here shows whatever notes, scope or search text were set before the panel
	// was built.
	RebuildListView();
	RebuildOpenView();
	Views->SetActiveWidgetIndex(0);
}

// Replaces all rows and repairs what pointed at the old ones: an open note that is gone closes,
// and a way back to a missing note is dropped.
void UVornicSceneUINotesPanel::SetNotes(const TArray<FVornicSceneUINote>& InNotes)
{
	// Passing the panel's own array skips the copy but still refreshes everything below.
	if (&InNotes != &Notes)
	{
		Notes = InNotes;
	}
	bool bOpenVanished = false;
	if (!OpenNoteId.IsEmpty() && !FindRow(OpenNoteId))
	{
		OpenNoteId.Empty();
		BackNoteId.Empty();
		bOpenVanished = true;
	}
	else if (!BackNoteId.IsEmpty() && !FindRow(BackNoteId))
	{
		// The open note is still there, so it stays open; it just loses its way back.
		BackNoteId.Empty();
	}
	// These maps belong to the rows about to be replaced. They are emptied before the rebuilds
	// because BuildRecordingRow fills the duration maps again; clearing afterwards would cut the
	// new rows off from SetRecordingProgress.
	RecordingDurationTexts.Reset();
	RecordingDurations.Reset();
	RecordingProgress.Reset();
	RebuildListView();
	RebuildOpenView();
	if (Views)
	{
		Views->SetActiveWidgetIndex(OpenNoteId.IsEmpty() ? 0 : 1);
	}
	if (bOpenVanished)
	{
		// Sent last, when rows, widgets and the visible view already agree, so a listener may call
		// back into the panel.
		OnNoteClosed.Broadcast();
	}
}

void UVornicSceneUINotesPanel::SetSignedIn(bool bInSignedIn, const FString& Reason)
{
	// The reason is compared too, so a new explanation refreshes the view even when the signed-in
	// state stays the same.
	if (bInSignedIn == bSignedIn && Reason == SignedOutReason)
	{
		return;
	}
	bSignedIn = bInSignedIn;
	SignedOutReason = Reason;
	RebuildOpenView();
}

void UVornicSceneUINotesPanel::SetOthersAllowed(bool bAllowed, const FString& Reason)
{
	if (bAllowed == bOthersAllowed && Reason == OthersReason)
	{
		return;
	}
	bOthersAllowed = bAllowed;
	OthersReason = Reason;
	// The Everyone scope cannot outlive the permission. The scope falls back to Mine, and the
	// grouping has to follow because People and Card belong to Everyone. OnScopeChanged is not
	// sent for this fallback.
	if (!bOthersAllowed && Scope == EVornicSceneUINoteScope::Everyone)
	{
		Scope = EVornicSceneUINoteScope::Mine;
		KeepGroupingValid();
	}
	RebuildListView();
}

void UVornicSceneUINotesPanel::SetHasCards(bool bInHasCards)
{
	if (bInHasCards == bHasCards)
	{
		return;
	}
	bHasCards = bInHasCards;
	// Losing the cards while grouped by Card moves the grouping to People; otherwise the list
	// would stay grouped by a choice that is no longer offered.
	KeepGroupingValid();
	RebuildListView();
}

// Handles a click on Mine or All. Picking the current scope, or Everyone without permission,
// changes nothing and sends nothing.
void UVornicSceneUINotesPanel::PickScope(EVornicSceneUINoteScope InScope)
{
	if (InScope == Scope || (InScope == EVornicSceneUINoteScope::Everyone && !bOthersAllowed))
	{
		return;
	}
	Scope = InScope;
	// Must come before the rebuild, which sorts and heads the rows by Grouping. A grouping changed
	// here is not announced through OnGroupingChanged.
	KeepGroupingValid();
	RebuildListView();
	OnScopeChanged.Broadcast(Scope);
}

// Takes the grouping as given, without checking it against the scope; the chips built in
// RebuildListView offer just the pair that fits.
void UVornicSceneUINotesPanel::PickGrouping(EVornicSceneUINoteGrouping InGrouping)
{
	if (InGrouping == Grouping)
	{
		return;
	}
	Grouping = InGrouping;
	RebuildListView();
	OnGroupingChanged.Broadcast(Grouping);
}

void UVornicSceneUINotesPanel::TogglePinFocus(const FString& Who)
{
	// Choosing the focused person again clears the focus. An empty PinFocus therefore means that
	// no one is singled out, and listeners receive it as such.
	PinFocus = VornicSceneUINotesPanel::SameText(PinFocus, Who) ? FString() : Who;
	RebuildListView();
	OnPinFocusChanged.Broadcast(PinFocus);
}

// Keeps the pairing of scope and grouping: Mine allows Time or Name, Everyone allows People, or
// Card when there are cards. Going from Mine by Name to Everyone gives People, and going back
// gives Time, since the earlier choice is not remembered.
void UVornicSceneUINotesPanel::KeepGroupingValid()
{
	if (Scope == EVornicSceneUINoteScope::Mine)
	{
		if (Grouping != EVornicSceneUINoteGrouping::Name)
		{
			Grouping = EVornicSceneUINoteGrouping::Time;
		}
	}
	else if (!(Grouping == EVornicSceneUINoteGrouping::Card && bHasCards))
	{
		Grouping = EVornicSceneUINoteGrouping::People;
	}
}

void UVornicSceneUINotesPanel::HandleSearchChanged(const FText& NewText)
{
	const FString Text = NewText.ToString();
	// Matching ignores case, so changing "valve" to "Valve" cannot alter the result and needs no
	// rebuild.
	if (VornicSceneUINotesPanel::SameText(Text, SearchText))
	{
		return;
	}
	SearchText = Text;
	RebuildListView();
	if (SearchBox)
	{
		// The rebuild has replaced the box being typed in. Without moving the focus to its
		// successor, typing would stop after one character.
		SearchBox->SetKeyboardFocus();
	}
}

// True when any one of five fields contains the whole search text, ignoring case. Reply texts are
// not searched, and an empty search lets each note through.
bool UVornicSceneUINotesPanel::Matches(const FVornicSceneUINote& Note) const
{
	if (SearchText.IsEmpty())
	{
		return true;
	}
	for (const FString* Field : {&Note.Description, &Note.Title, &Note.Label, &Note.CardTitle, &Note.Who})
	{
		if (Field->Contains(SearchText, ESearchCase::IgnoreCase))
		{
			return true;
		}
	}
	return false;
}

// Gives the key that decides which heading a note falls under. GatherVisible sorts by the same
// key, so a change here moves the rows as well as the headings.
FString UVornicSceneUINotesPanel::GroupOf(const FVornicSceneUINote& Note) const
{
	// Drafts form one group whatever the grouping is.
	if (Note.bDraft)
	{
		return VornicSceneUINotesPanel::DraftsKey;
	}
	switch (Grouping)
	{
	case EVornicSceneUINoteGrouping::Card:
		return Note.CardTitle;
	case EVornicSceneUINoteGrouping::People:
		return Note.Who;
	case EVornicSceneUINoteGrouping::Name:
	{
		const FString Label = Note.Label.IsEmpty() ? VornicSceneUINotesPanel::NoteWord() : Note.Label;
		// Guards Label[0] below in case the localized word itself is empty.
		if (Label.IsEmpty())
		{
			return TEXT("#");
		}
		TCHAR Initial = Label[0];
		// Only a to z are raised to capitals here, so "valve" and "Valve" both fall under "V".
		// Other letters keep their case, and a label such as "3rd pump" goes to "#".
		if (Initial >= TEXT('a') && Initial <= TEXT('z'))
		{
			Initial = TCHAR(Initial - TEXT('a') + TEXT('A'));
		}
		if (std::iswalpha(wint_t(Initial)))
		{
			return FString::Chr(Initial);
		}
		return TEXT("#");
	}
	case EVornicSceneUINoteGrouping::Time:
	default:
		return Note.Date;
	}
}

// Collects the rows to show, sorted so that notes of one group stand together. That matters
// because RebuildListView writes a heading when the group changes from one row to the next;
// scattered groups would repeat their headings. The pointers lead into Notes and must not be kept
// past a change to it.
void UVornicSceneUINotesPanel::GatherVisible(TArray<const FVornicSceneUINote*>& Out) const
{
	Out.Reset();
	for (const FVornicSceneUINote& Note : Notes)
	{
		// Rows that are replies are left out because they appear inside their parent's thread.
		if (Note.bReply || (Scope == EVornicSceneUINoteScope::Mine && !Note.bMine) || !Matches(Note))
		{
			continue;
		}
		Out.Add(&Note);
	}
	if (Out.Num() < 2)
	{
		return;
	}
	const FString NoteWord = VornicSceneUINotesPanel::NoteWord();
	// Algo::Sort hands the pointers themselves to the predicate. The order is drafts first, then
	// group, then label when grouping by name, then newest first. With the demo notes grouped by
	// people this gives note-1 as the draft, then note-3, whose author sorts before "You", then
	// note-2.
	Algo::Sort(Out, [this, &NoteWord](const FVornicSceneUINote* A, const FVornicSceneUINote* B) {
		if (A->bDraft != B->bDraft)
		{
			return A->bDraft;
		}
		// Time skips the group comparison because its keys are display dates: as text, "Oct" would
		// sort before "Sep". The stamp decides instead.
		if (!A->bDraft && Grouping != EVornicSceneUINoteGrouping::Time)
		{
			const int32 Order = GroupOf(*A).Compare(GroupOf(*B), ESearchCase::IgnoreCase);
			if (Order != 0)
			{
				return Order < 0;
			}
		}
		if (Grouping == EVornicSceneUINoteGrouping::Name)
		{
			// The group settled just the first letter; this orders the full labels inside it.
			// Drafts reach this step too.
			const int32 Order = (A->Label.IsEmpty() ? NoteWord : A->Label).Compare(B->Label.IsEmpty() ? NoteWord : B->Label, ESearchCase::IgnoreCase);
			if (Order != 0)
			{
				return Order < 0;
			}
		}
		// Stamps are compared as text, so they need a form that sorts by time, with the year first
		// and padded numbers. On the same day 10:12 then comes above 10:09.
		return A->Stamp.Compare(B->Stamp, ESearchCase::IgnoreCase) > 0;
	});
}

// Sums up a note's contents in one short line: text, recordings, photos, drawing, replies. The
// demo note-1, with words and one recording, gives the text and recording glyphs without numbers;
// a note with nothing in it gives an empty string.
FString UVornicSceneUINotesPanel::GlyphsOf(const FVornicSceneUINote& Note)
{
	TArray<FString> Tokens;
	if (!Note.Description.IsEmpty())
	{
		Tokens.Add(TEXT("\u00B6"));
	}
	VornicSceneUINotesPanel::AddCounted(Tokens, TEXT("\u266A"), Note.Recordings.Num());
	VornicSceneUINotesPanel::AddCounted(Tokens, TEXT("\u25A6"), Note.Snapshots.Num());
	if (Note.StrokeCount > 0)
	{
		Tokens.Add(TEXT("\u270E"));
	}
	VornicSceneUINotesPanel::AddCounted(Tokens, TEXT("\u21A9"), Note.Replies.Num());
	return FString::Join(Tokens, TEXT("  "));
}

// Makes one button per key and marks the one equal to CurrentKey. The selection is fixed when
// built, so a pick shows after the list has been rebuilt.
UWidget* UVornicSceneUINotesPanel::BuildSegmentedGroup(const TArray<FString>& Keys, const TArray<FString>& Labels, const FString& CurrentKey,
	TFunction<void(const FString&)> OnPick, const FString& DisabledKey, const FString& DisabledTooltip)
{
	UBorder* Frame = NewPaddedRoundedBorder(FVornicNewPortalStyle::Bg(), 13.f, FVornicNewPortalStyle::Border(0.08f), 1.f, FMargin(4.f));
	UHorizontalBox* Row = NewWidget<UHorizontalBox>();
	Frame->SetContent(Row);
	// One shared callback serves all buttons, while each handler holds its own copy of the key.
	// Nothing refers to locals of this call once it has returned.
	TSharedRef<TFunction<void(const FString&)>> Pick = MakeShared<TFunction<void(const FString&)>>(MoveTemp(OnPick));
	for (int32 Index = 0; Index < Keys.Num(); ++Index)
	{
		const FString Key = Keys[Index];
		UVornicNewPortalTextButton* Button = CreateWidget<UVornicNewPortalTextButton>(this);
		if (!Button)
		{
			continue;
		}
		const bool bCurrent = VornicSceneUINotesPanel::SameText(Key, CurrentKey);
		Button->bGlow = false;
		// A key without a matching label is shown as it is, so a shorter Labels array does no
		// harm.
		Button->Configure(Labels.IsValidIndex(Index) ? Labels[Index] : Key,
			bCurrent ? EVornicNewPortalTextButtonVariant::Primary : EVornicNewPortalTextButtonVariant::Ghost, NAME_None, 0.f, 11,
			FMargin(16.f, 6.f), 0.f, HAlign_Center, NAME_None);
		const bool bDisabled = !DisabledKey.IsEmpty() && VornicSceneUINotesPanel::SameText(Key, DisabledKey);
		// The disabled choice stays visible with its reason as the tooltip and gets no click
		// handler at all.
		if (bDisabled)
		{
			Button->SetIsEnabled(false);
			SetPortalTooltip(Button, DisabledTooltip);
		}
		else
		{
			Button->OnClicked.AddWeakLambda(this, [Pick, Key]() { (*Pick)(Key); });
		}
		AddTo(Row, Button, HAlign_Fill, VAlign_Center);
	}
	return Frame;
}

// Works like BuildSegmentedGroup, with a title in front and smaller chips; the same rules for
// keys, labels and the disabled choice apply.
UWidget* UVornicSceneUINotesPanel::BuildChipGroup(const FString& Title, const TArray<FString>& Keys, const TArray<FString>& Labels,
	const FString& CurrentKey, TFunction<void(const FString&)> OnPick, const FString& DisabledKey, const FString& DisabledTooltip)
{
	UBorder* Frame = NewPaddedRoundedBorder(FVornicNewPortalStyle::Surface2(), 9.f, FVornicNewPortalStyle::Border(0.10f), 1.f, FMargin(3.f));
	UHorizontalBox* Row = NewWidget<UHorizontalBox>();
	Frame->SetContent(Row);
	AddTo(Row, NewText(Title, 10.f, FVornicNewPortalStyle::Text5(), TEXT("Regular")), HAlign_Fill, VAlign_Center, FMargin(6.f, 0.f, 5.f, 0.f));
	TSharedRef<TFunction<void(const FString&)>> Pick = MakeShared<TFunction<void(const FString&)>>(MoveTemp(OnPick));
	for (int32 Index = 0; Index < Keys.Num(); ++Index)
	{
		const FString Key = Keys[Index];
		UVornicNewPortalTextButton* Chip = CreateWidget<UVornicNewPortalTextButton>(this);
		if (!Chip)
		{
			continue;
		}
		const bool bCurrent = VornicSceneUINotesPanel::SameText(Key, CurrentKey);
		Chip->bGlow = false;
		Chip->LabelColorOverride = bCurrent ? FVornicNewPortalStyle::Accent() : FVornicNewPortalStyle::Text2();
		Chip->CornerRadiusOverride = 6.f;
		Chip->HoverFillOverride = FVornicNewPortalStyle::AccentA(0.10f);
		Chip->Configure(Labels.IsValidIndex(Index) ? Labels[Index] : Key,
			bCurrent ? EVornicNewPortalTextButtonVariant::AccentOutline : EVornicNewPortalTextButtonVariant::Ghost, NAME_None, 0.f, 10,
			FMargin(8.f, 4.f), 0.f, HAlign_Center, NAME_None);
		const bool bDisabled = !DisabledKey.IsEmpty() && VornicSceneUINotesPanel::SameText(Key, DisabledKey);
		if (bDisabled)
		{
			Chip->SetIsEnabled(false);
			SetPortalTooltip(Chip, DisabledTooltip);
		}
		else
		{
			Chip->OnClicked.AddWeakLambda(this, [Pick, Key]() { (*Pick)(Key); });
		}
		AddTo(Row, Chip, HAlign_Fill, VAlign_Center);
	}
	return Frame;
}

// Adds the heading to ListHost itself, so callers must not add the returned widget a second time.
UWidget* UVornicSceneUINotesPanel::BuildGroupHeader(const FString& Key, float Gap)
{
	UHorizontalBox* Header = NewWidget<UHorizontalBox>();
	const bool bDrafts = VornicSceneUINotesPanel::SameText(Key, VornicSceneUINotesPanel::DraftsKey);
	const FString Label = bDrafts ? VornicNewPortalLoc(TEXT("NotesDrafts"), TEXT("Drafts"))
		: Key.IsEmpty()		  ? VornicNewPortalLoc(TEXT("NotesUnfiled"), TEXT("Unfiled"))
							  : Key;
	AddTo(Header, NewText(Label.ToUpper(), 10.f, bDrafts ? FVornicNewPortalStyle::Accent() : FVornicNewPortalStyle::Text5(), TEXT("Bold")),
		HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	// The eye needs a person to focus on, so it is left out for drafts, for an empty name and for
	// the other groupings.
	if (Grouping == EVornicSceneUINoteGrouping::People && !Key.IsEmpty() && !bDrafts)
	{
		if (UVornicNewPortalIconButton* Eye = CreateWidget<UVornicNewPortalIconButton>(this))
		{
			const bool bFocused = VornicSceneUINotesPanel::SameText(PinFocus, Key);
			Eye->Configure(bFocused ? TEXT("eye") : TEXT("eye-off"), EVornicNewPortalIconButtonVariant::Ghost, 22.f, 12.f,
				bFocused ? VornicNewPortalLoc(TEXT("ShowAllPins"), TEXT("Show everyone's pins"))
						 : VornicNewPortalLoc(TEXT("ShowOnlyTheirPins"), TEXT("Show only these pins")));
			Eye->SetGlyphTint(bFocused ? FVornicNewPortalStyle::Accent() : FVornicNewPortalStyle::Text5(), true);
			// The key is copied into the handler because TogglePinFocus rebuilds the list and this
			// header with it.
			Eye->OnClicked.AddWeakLambda(this, [this, Key]() { TogglePinFocus(Key); });
			AddTo(Header, Eye, HAlign_Fill, VAlign_Center);
		}
	}
	AddRow(ListHost, Header, Gap);
	return Header;
}

// Makes the whole list again from the current state. Scroll content, search box and cards are all
// new afterwards, so pointers to the old widgets must not be used.
void UVornicSceneUINotesPanel::RebuildListView()
{
	if (!ListHost)
	{
		return;
	}
	ListHost->ClearChildren();
	// Cleared at once, so that no one reaches the removed box if making a new one fails.
	SearchBox = nullptr;

	UVornicNewPortalTextButton* Create = CreateWidget<UVornicNewPortalTextButton>(this);
	if (Create)
	{
		Create->Configure(VornicNewPortalLoc(TEXT("CreateNote"), TEXT("Create note")), EVornicNewPortalTextButtonVariant::Primary, TEXT("plus"), 16.f,
			13, FMargin(16.f, 11.f), 0.f, HAlign_Center, NAME_None);
		Create->OnClicked.AddWeakLambda(this, [this]() { OnCreateNote.Broadcast(); });
		AddRow(ListHost, Create, 0.f);
		// Each rebuild makes a new button, so the tour anchor has to be registered again or it
		// would keep the removed one.
		FVornicTourAnchors::Register(VornicTourAnchor::NotesCreate, Create);
	}

	SearchBox = NewPanelField(VornicNewPortalLoc(TEXT("SearchNotes"), TEXT("Search notes\u2026")));
	if (SearchBox)
	{
		// The text is put back before the handler is bound, so restoring it does not count as
		// typing.
		SearchBox->SetText(FText::FromString(SearchText));
		SearchBox->OnTextChanged.AddDynamic(this, &UVornicSceneUINotesPanel::HandleSearchChanged);
		AddRow(ListHost, SearchBox, 9.f);
	}

	UWrapBox* Pickers = NewWidget<UWrapBox>();
	Pickers->SetInnerSlotPadding(FVector2D(6.0, 6.0));
	const bool bEveryone = Scope == EVornicSceneUINoteScope::Everyone;
	Pickers->AddChild(BuildSegmentedGroup({TEXT("mine"), TEXT("all")},
		{VornicNewPortalLoc(TEXT("NotesMine"), TEXT("Mine")), VornicNewPortalLoc(TEXT("NotesAll"), TEXT("All"))}, bEveryone ? TEXT("all") : TEXT("mine"),
		[this](const FString& Key) {
			PickScope(VornicSceneUINotesPanel::SameText(Key, TEXT("all")) ? EVornicSceneUINoteScope::Everyone : EVornicSceneUINoteScope::Mine);
		},
		bOthersAllowed ? FString() : FString(TEXT("all")), OthersReason));
	// Everyone without cards leaves People as the sole grouping, so there is nothing to choose and
	// the chips are left out.
	if (!bEveryone || bHasCards)
	{
		const TCHAR* Current = Grouping == EVornicSceneUINoteGrouping::Card ? TEXT("card")
			: Grouping == EVornicSceneUINoteGrouping::People			   ? TEXT("people")
			: Grouping == EVornicSceneUINoteGrouping::Name				   ? TEXT("name")
																		   : TEXT("time");
		TArray<FString> Keys;
		TArray<FString> Labels;
		if (bEveryone)
		{
			Keys = {TEXT("people"), TEXT("card")};
			Labels = {VornicNewPortalLoc(TEXT("NotesByPeople"), TEXT("Users")), VornicNewPortalLoc(TEXT("NotesByCard"), TEXT("Cards"))};
		}
		else
		{
			Keys = {TEXT("time"), TEXT("name")};
			Labels = {VornicNewPortalLoc(TEXT("NotesByTime"), TEXT("Time")), VornicNewPortalLoc(TEXT("NotesByName"), TEXT("Name"))};
		}
		Pickers->AddChild(BuildChipGroup(VornicNewPortalLoc(TEXT("NotesViewBy"), TEXT("View by")), Keys, Labels, Current,
			[this](const FString& Key) {
				using VornicSceneUINotesPanel::SameText;
				PickGrouping(SameText(Key, TEXT("card")) ? EVornicSceneUINoteGrouping::Card
						: SameText(Key, TEXT("people"))	 ? EVornicSceneUINoteGrouping::People
						: SameText(Key, TEXT("name"))	 ? EVornicSceneUINoteGrouping::Name
														 : EVornicSceneUINoteGrouping::Time);
			},
			FString(), FString()));
	}
	AddRow(ListHost, Pickers, 7.f);
	FVornicTourAnchors::Register(VornicTourAnchor::NotesChips, Pickers);

	TArray<const FVornicSceneUINote*> Visible;
	GatherVisible(Visible);
	if (Visible.IsEmpty())
	{
		// An active search explains an empty list first, even if there would be no notes without
		// it.
		const FString Empty = !SearchText.IsEmpty() ? VornicNewPortalLoc(TEXT("NoNotesMatch"), TEXT("No note says that."))
			: bEveryone ? VornicNewPortalLoc(TEXT("NoNotesFromOthers"), TEXT("Nobody else has left a note on this experience yet."))
						: VornicNewPortalLoc(TEXT("NoNotesYet"), TEXT("No notes yet. Create one and it goes straight to the dashboard."));
		UTextBlock* Text = NewText(Empty, 11.f, FVornicNewPortalStyle::Text5(), TEXT("Regular"));
		Text->SetAutoWrapText(true);
		AddRow(ListHost, Text, 16.f);
		return;
	}
	FString Previous;
	bool bFirstHeader = true;
	for (const FVornicSceneUINote* Note : Visible)
	{
		const FString Group = GroupOf(*Note);
		if (!VornicSceneUINotesPanel::SameText(Group, Previous))
		{
			BuildGroupHeader(Group, bFirstHeader ? 14.f : 12.f);
			bFirstHeader = false;
		}
		Previous = Group;
		AddRow(ListHost, BuildNoteRow(*Note), 5.f);
	}
}

// Makes the open note's view again: read-only for someone else's note, editable for the user's
// own, empty when none is open.
void UVornicSceneUINotesPanel::RebuildOpenView()
{
	if (!ComposeHost)
	{
		return;
	}
	const FVornicSceneUINote* Note = OpenNoteId.IsEmpty() ? nullptr : FindRow(OpenNoteId);
	// Live texts of the same note's fields outlast the rebuild.
	const bool bSameNote = Note && Note->bMine && !ComposeBuiltId.IsEmpty() && VornicSceneUINotesPanel::SameText(ComposeBuiltId, Note->Id);
	TOptional<FText> LiveTitle;
	TOptional<FText> LiveWords;
	// Both texts have to be read before ClearChildren and the resets below, which drop the boxes
	// holding them.
	if (bSameNote && TitleBox)
	{
		LiveTitle = TitleBox->GetText();
	}
	if (bSameNote && DescriptionBox)
	{
		LiveWords = DescriptionBox->GetText();
	}
	ComposeHost->ClearChildren();
	DescriptionBox = nullptr;
	TitleBox = nullptr;
	ComposeBuiltId.Empty();
	if (!Note)
	{
		return;
	}
	if (!Note->bMine)
	{
		BuildReadSurface(*Note);
		return;
	}
	BuildComposeSurface(*Note);
	// Set for the editable surface alone. After a read-only view it stays empty, so the next
	// rebuild does not look for typed text.
	ComposeBuiltId = Note->Id;
	// Typed text wins over the text in the row, so a SetNotes that arrives in mid-sentence does
	// not wipe it.
	if (LiveTitle.IsSet() && TitleBox)
	{
		TitleBox->SetText(LiveTitle.GetValue());
	}
	if (LiveWords.IsSet() && DescriptionBox)
	{
		DescriptionBox->SetText(LiveWords.GetValue());
	}
}

// Opens the thread of this note and leaves it open when called again, unlike ToggleThread. One id
// is stored, so opening a thread closes the previous one; an empty key closes it without opening
// another.
void UVornicSceneUINotesPanel::ExpandThread(const FString& Key)
{
	if (VornicSceneUINotesPanel::SameText(Key, ExpandedThreadId))
	{
		return;
	}
	ExpandedThreadId = Key;
	RebuildListView();
}

void UVornicSceneUINotesPanel::ToggleThread(const FString& Key)
{
	ExpandedThreadId = VornicSceneUINotesPanel::SameText(ExpandedThreadId, Key) ? FString() : Key;
	RebuildListView();
}

void UVornicSceneUINotesPanel::StartReply(const FString& Key)
{
	if (!bSignedIn)
	{
		return;
	}
	// Set before the broadcast because a listener may open the new reply at once, and OpenCompose
	// then looks at this id. A reply started from the list has no note to go back to.
	BackNoteId = VornicSceneUINotesPanel::SameText(OpenNoteId, Key) ? Key : FString();
	OnReplyStarted.Broadcast(Key);
}

// Opens the row with this id; an empty or unknown key returns to the list. With note-3 open,
// StartReply stores it as the way back, and opening its reply keeps that; opening note-2 instead
// clears it.
void UVornicSceneUINotesPanel::OpenCompose(const FString& Key)
{
	using VornicSceneUINotesPanel::SameText;
	const FString Previous = OpenNoteId;
	const FVornicSceneUINote* Found = Key.IsEmpty() ? nullptr : FindRow(Key);
	OpenNoteId = Found ? Key : FString();
	// The way back survives only the step from a parent note into its reply.
	if (!(Found && Found->bReply && SameText(BackNoteId, Previous)))
	{
		BackNoteId.Empty();
	}
	RebuildOpenView();
	if (Views)
	{
		Views->SetActiveWidgetIndex(OpenNoteId.IsEmpty() ? 0 : 1);
	}
	// Moving straight from one note to another sends OnNoteOpened for the new one and no
	// OnNoteClosed for the old. Opening the same note again refreshes it silently.
	if (!OpenNoteId.IsEmpty() && !SameText(OpenNoteId, Previous))
	{
		OnNoteOpened.Broadcast(OpenNoteId);
	}
	else if (OpenNoteId.IsEmpty() && !Previous.IsEmpty())
	{
		RebuildListView();
		OnNoteClosed.Broadcast();
	}
}

// Shows a running text in place of a recording's duration; an empty text ends it. For a 00:23
// recording, "00:07" appears in the accent colour, and the empty text brings back 00:23 in grey.
void UVornicSceneUINotesPanel::SetRecordingProgress(const FString& Key, const FString& RecordingId, const FString& Text)
{
	const FString Slot = VornicSceneUINotesPanel::RecordingSlot(Key, RecordingId);
	if (Text.IsEmpty())
	{
		RecordingProgress.Remove(Slot);
	}
	else
	{
		RecordingProgress.Add(Slot, Text);
	}
	UTextBlock* Shown = RecordingDurationTexts.FindRef(Slot);
	// No row may be built for this recording, for example in a collapsed thread. The progress is
	// kept regardless, so RecordingText can still report it.
	if (!Shown)
	{
		return;
	}
	Shown->SetText(FText::FromString(Text.IsEmpty() ? RecordingDurations.FindRef(Slot) : Text));
	Shown->SetColorAndOpacity(FSlateColor(Text.IsEmpty() ? FVornicNewPortalStyle::Text5() : FVornicNewPortalStyle::Accent()));
}

// Progress comes first, then the stored duration, then an empty string. Only recordings of rows in
// Notes are found; a reply's need the reply to have a row of its own.
FString UVornicSceneUINotesPanel::RecordingText(const FString& Key, const FString& RecordingId) const
{
	if (const FString* Progress = RecordingProgress.Find(VornicSceneUINotesPanel::RecordingSlot(Key, RecordingId)))
	{
		return *Progress;
	}
	if (const FVornicSceneUINote* Row = FindRow(Key))
	{
		for (const FVornicSceneUINoteRecording& Recording : Row->Recordings)
		{
			if (Recording.Id.Equals(RecordingId, ESearchCase::IgnoreCase))
			{
				return Recording.Duration;
			}
		}
	}
	return FString();
}

void UVornicSceneUINotesPanel::FillDemoNotes()
{
	// A note the scene asked for and still being written, one of the user's sent notes and another
	// participant's note with a reply.
	TArray<FVornicSceneUINote> Demo;
	// The returned reference points into Demo, and the next Add may move the array. Each note must
	// therefore be completely filled in before another is added, as the blocks below do.
	auto Add = [&Demo](const TCHAR* Id, const TCHAR* Label, const TCHAR* Date, const TCHAR* When, const TCHAR* Stamp) -> FVornicSceneUINote& {
		FVornicSceneUINote& Note = Demo.AddDefaulted_GetRef();
		Note.Id = Id;
		Note.Label = Label;
		Note.Who = TEXT("You");
		Note.Date = Date;
		Note.When = When;
		Note.Stamp = Stamp;
		return Note;
	};
	FVornicSceneUINote& Asked = Add(TEXT("note-1"), TEXT("Valve inspection"), TEXT("Sep 14"), TEXT("10:09"), TEXT("2026-09-14 10:09"));
	Asked.CardTitle = Asked.Label;
	Asked.Prompt = TEXT("Photograph the valve you just closed and note anything unusual.");
	Asked.Description = TEXT("Left flange is weeping slightly.");
	Asked.Device = TEXT("Default System Device");
	Asked.bDraft = true;
	Asked.bTriggered = true;
	Asked.bMandatory = true;
	Asked.Report = EVornicNoteReport::Local;
	FVornicSceneUINoteRecording& Recording = Asked.Recordings.AddDefaulted_GetRef();
	Recording.Id = TEXT("rec-1");
	Recording.Name = TEXT("Recording 1");
	Recording.Duration = TEXT("00:23");
	FVornicSceneUINote& Sticky = Add(TEXT("note-2"), TEXT("Sticky handle"), TEXT("Sep 14"), TEXT("10:12"), TEXT("2026-09-14 10:12"));
	Sticky.Title = Sticky.Label;
	Sticky.CardTitle = TEXT("General Notes");
	Sticky.Description = TEXT("Second valve handle sticks halfway.");
	Sticky.Report = EVornicNoteReport::Sent;
	FVornicSceneUINote& Pressure = Add(TEXT("note-3"), TEXT("Low pressure"), TEXT("Sep 12"), TEXT("10:17"), TEXT("2026-09-12 10:17"));
	Pressure.Title = Pressure.Label;
	Pressure.CardTitle = TEXT("General Notes");
	Pressure.Description = TEXT("Extinguisher pressure reads a little low.");
	Pressure.Who = TEXT("Dana Whitfield");
	Pressure.bMine = false;
	Pressure.Report = EVornicNoteReport::Sent;
	FVornicSceneUINoteReplyRow& Reply = Pressure.Replies.AddDefaulted_GetRef();
	Reply.Rid = TEXT("rep-1");
	Reply.Id = Reply.Rid;
	Reply.Who = TEXT("Sam Okafor");
	Reply.Text = TEXT("Bottle swapped this morning - can someone recheck the gauge?");
	Reply.When = TEXT("Sep 12 12:40");
	Reply.bFromViewer = false;
	Reply.bMine = false;
	Reply.bDraft = false;
	// SetNotes copies the rows, so the local array may go out of scope afterwards.
	SetNotes(Demo);
	SetDevices({TEXT("Default System Device"), TEXT("Built-in Microphone"), TEXT("Headset Mic"), TEXT("USB Microphone")});
	SetOthersAllowed(true, FString());
}
