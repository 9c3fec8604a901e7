// The notes panel's cards, their reply threads, the Required tag, recording rows and photo strips.
#include "GUI/SceneUI/Tools/VornicSceneUINotesPanel.h"

#include "Components/Border.h"
#include "Components/HorizontalBox.h"
#include "Components/Image.h"
#include "Components/Overlay.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Components/WrapBox.h"
#include "Engine/Texture2D.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "System/VornicRIZiziriGlobals.h"

namespace VornicSceneUINotesPanelRows
{
	bool RowsSameText(const FString& A, const FString& B)
	{
		return A.Equals(B, ESearchCase::IgnoreCase);
	}

	// The status mark of a note or reply; false for a local one.
	bool ReportMark(EVornicNoteReport Report, FString& OutMark, FLinearColor& OutColor)
	{
		// The three reporting states each set a mark and a colour.
		switch (Report)
		{
		case EVornicNoteReport::Sending:
			OutMark = TEXT("\u2191");
			OutColor = FVornicNewPortalStyle::Accent();
			return true;
		case EVornicNoteReport::Sent:
			OutMark = TEXT("\u2713");
			OutColor = FVornicNewPortalStyle::Green();
			return true;
		case EVornicNoteReport::Failed:
			OutMark = TEXT("\u2717");
			OutColor = FVornicNewPortalStyle::Red();
			return true;
		// Both outputs stay untouched here, so callers have to test the result before using them.
		default:
			return false;
		}
	}

	// Has to build the same key as RecordingSlot in the panel's main file. If the two differed,
	// SetRecordingProgress would no longer find the rows registered by BuildRecordingRow.
	FString RowsRecordingSlot(const FString& NoteId, const FString& RecordingId)
	{
		return (NoteId + TEXT("/") + RecordingId).ToLower();
	}
}

UWidget* UVornicSceneUINotesPanel::BuildRequiredTag(int32 FontSize)
{
	UBorder* Tag = NewPaddedRoundedBorder(FVornicNewPortalStyle::AccentA(0.12f), 5.f, FVornicNewPortalStyle::AccentA(0.5f), 1.f, FMargin(6.f, 1.f));
	// Lets clicks and hover pass through to the button that covers the whole card.
	Tag->SetVisibility(ESlateVisibility::HitTestInvisible);
	Tag->SetContent(NewText(VornicNewPortalLoc(TEXT("NoteRequired"), TEXT("Required")), float(FontSize), FVornicNewPortalStyle::Accent(), TEXT("Bold")));
	return Tag;
}

// Puts the text on a line of its own and adds the Required tag after it, Gap units away; without
// bRequired the text stands alone.
UHorizontalBox* UVornicSceneUINotesPanel::BuildTaggedLine(UTextBlock* Text, bool bRequired, int32 TagFontSize, float Gap)
{
	UHorizontalBox* Line = NewWidget<UHorizontalBox>();
	AddTo(Line, Text, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	if (bRequired)
	{
		AddTo(Line, BuildRequiredTag(TagFontSize), HAlign_Fill, VAlign_Center, FMargin(Gap, 0.f, 0.f, 0.f));
	}
	return Line;
}

// Builds one card of the list: thumbnail, title, contents line, status mark and thread toggle,
// with the thread below when it is expanded. Two buttons share the card area, so the visibility of
// each layer decides which one gets a click.
UWidget* UVornicSceneUINotesPanel::BuildNoteRow(const FVornicSceneUINote& Note)
{
	using namespace VornicSceneUINotesPanelRows;
	// The check for an empty id is needed because no expanded thread is stored as an empty string,
	// which would otherwise match a note without an id.
	const bool bExpanded = RowsSameText(ExpandedThreadId, Note.Id) && !Note.Id.IsEmpty();
	// The click handlers outlive this call, and Note refers to a row that SetNotes may replace, so
	// they hold a copy of the id.
	const FString NoteId = Note.Id;
	const FLinearColor Outline = Note.bDraft ? FVornicNewPortalStyle::AccentA(0.30f) : FVornicNewPortalStyle::Border(0.08f);

	UBorder* Frame = NewPaddedRoundedBorder(FVornicNewPortalStyle::Surface2(), 10.f, Outline, 1.f, FMargin(8.f, 7.f));
	// The frame itself ignores the pointer while its children may still take it. Empty areas of
	// the card thus reach the button underneath, and the thumbnail and toggle buttons keep their
	// own clicks.
	Frame->SetVisibility(ESlateVisibility::SelfHitTestInvisible);
	UVerticalBox* Column = NewWidget<UVerticalBox>();
	Column->SetVisibility(ESlateVisibility::SelfHitTestInvisible);
	Frame->SetContent(Column);
	UHorizontalBox* Main = NewWidget<UHorizontalBox>();
	Main->SetVisibility(ESlateVisibility::SelfHitTestInvisible);
	AddTo(Column, Main);

	// Thumbnail with its view button.
	USizeBox* Thumb = NewWidget<USizeBox>();
	Thumb->SetWidthOverride(46.f);
	Thumb->SetHeightOverride(34.f);
	UOverlay* ThumbLayers = NewWidget<UOverlay>();
	Thumb->AddChild(ThumbLayers);
	UBorder* ThumbBack = NewRoundedBorder(FVornicNewPortalStyle::Border(0.16f), 7.f, FLinearColor::Transparent, 0.f);
	ThumbBack->SetVisibility(ESlateVisibility::HitTestInvisible);
	AddTo(ThumbLayers, ThumbBack);
	// The cast gives null both for a missing image and for one that is not a UTexture2D; either
	// way the notepad icon is drawn instead.
	if (UTexture2D* Picture = Cast<UTexture2D>(Note.Image))
	{
		UImage* Image = NewWidget<UImage>();
		Image->SetBrush(FVornicNewPortalStyle::RoundedImage(Picture, FVector4(7.f, 7.f, 7.f, 7.f)));
		Image->SetVisibility(ESlateVisibility::HitTestInvisible);
		AddTo(ThumbLayers, Image);
	}
	else
	{
		UVornicNewPortalGlyphIcon* Glyph = NewIcon(TEXT("notepad-text"), 14.f, FVornicNewPortalStyle::Text5());
		Glyph->SetVisibility(ESlateVisibility::HitTestInvisible);
		AddTo(ThumbLayers, Glyph, HAlign_Center, VAlign_Center);
	}
	if (UVornicNewPortalTextButton* View = CreateWidget<UVornicNewPortalTextButton>(this))
	{
		View->CornerRadiusOverride = 7.f;
		View->HoverFillOverride = FVornicNewPortalStyle::Border(0.12f);
		View->bGlow = false;
		// An empty label leaves a clear button that fills the thumbnail and shows a tint on hover.
		View->Configure(FString(), EVornicNewPortalTextButtonVariant::Ghost, NAME_None, 0.f, 11, FMargin(0.f), 0.f, HAlign_Center, NAME_None);
		SetPortalTooltip(View, VornicNewPortalLoc(TEXT("GoToNoteView"), TEXT("Go to note view")));
		// The thumbnail asks listeners to go to the note's view, while the rest of the card opens
		// the note in this panel.
		View->OnClicked.AddWeakLambda(this, [this, NoteId]() { OnViewNote.Broadcast(NoteId); });
		// Added after the picture so that it lies on top of it and receives the click.
		AddTo(ThumbLayers, View);
	}
	AddTo(Main, Thumb, HAlign_Fill, VAlign_Center, FMargin(0.f, 0.f, 9.f, 0.f));

	// Title and meta lines.
	UVerticalBox* Texts = NewWidget<UVerticalBox>();
	// The text block covers much of the card; if it took the pointer, clicking the title would not
	// open the note.
	Texts->SetVisibility(ESlateVisibility::HitTestInvisible);
	UTextBlock* Title = NewText(Note.Label.IsEmpty() ? VornicNewPortalLoc(TEXT("Note"), TEXT("Note")) : Note.Label, 12.f, FVornicNewPortalStyle::Text1(), TEXT("Bold"));
	AddTo(Texts, BuildTaggedLine(Title, Note.bMandatory, 9, 6.f), HAlign_Left, VAlign_Fill);
	UHorizontalBox* MetaLine = NewWidget<UHorizontalBox>();
	const FString Glyphs = GlyphsOf(Note);
	if (!Glyphs.IsEmpty())
	{
		AddTo(MetaLine, NewText(Glyphs, 11.f, FVornicNewPortalStyle::Text2(), TEXT("Regular")), HAlign_Fill, VAlign_Center, FMargin(0.f, 0.f, 8.f, 0.f));
	}
	const FString Time = Scope == EVornicSceneUINoteScope::Everyone && !Note.Who.IsEmpty()
		? FString::Printf(TEXT("%s \u00B7 %s"), *Note.Who, *Note.When)
		: Note.When;
	AddTo(MetaLine, NewText(Time, 10.f, FVornicNewPortalStyle::Text5(), TEXT("Regular")), HAlign_Fill, VAlign_Center);
	AddTo(Texts, MetaLine);
	AddTo(Main, Texts, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);

	FString Mark;
	FLinearColor MarkColor;
	// The demo note-1 is local and gets no mark, while note-2 has been sent and gets a green tick.
	if (ReportMark(Note.Report, Mark, MarkColor))
	{
		UTextBlock* MarkText = NewText(Mark, 12.f, MarkColor, TEXT("Bold"));
		MarkText->SetVisibility(ESlateVisibility::HitTestInvisible);
		AddTo(Main, MarkText, HAlign_Fill, VAlign_Center, FMargin(6.f, 0.f, 2.f, 0.f));
	}
	if (UVornicNewPortalIconButton* Toggle = CreateWidget<UVornicNewPortalIconButton>(this))
	{
		Toggle->Configure(bExpanded ? TEXT("chevron-up") : TEXT("chevron-down"), EVornicNewPortalIconButtonVariant::Ghost, 26.f, 13.f,
			VornicNewPortalLoc(TEXT("NoteThread"), TEXT("Replies")));
		// ToggleThread rebuilds the list, so this card is replaced by a new one with the other
		// chevron.
		Toggle->OnClicked.AddWeakLambda(this, [this, NoteId]() { ToggleThread(NoteId); });
		AddTo(Main, Toggle, HAlign_Fill, VAlign_Center);
	}

	// A collapsed card builds none of its thread, so the recordings of its replies have no row to
	// update until it is expanded.
	if (bExpanded)
	{
		if (!Note.Description.IsEmpty())
		{
			UTextBlock* Words = NewText(Note.Description, 11.f, FVornicNewPortalStyle::Text2(), TEXT("Regular"));
			Words->SetAutoWrapText(true);
			Words->SetVisibility(ESlateVisibility::HitTestInvisible);
			AddTo(Column, Words, HAlign_Fill, VAlign_Fill, FMargin(0.f, 7.f, 0.f, 0.f));
		}
		BuildThread(Note, Column);
	}

	// The card button beneath the frame opens the note and lights the frame under the pointer.
	UOverlay* Card = NewWidget<UOverlay>();
	if (UVornicNewPortalTextButton* Open = CreateWidget<UVornicNewPortalTextButton>(this))
	{
		Open->bGlow = false;
		Open->Configure(FString(), EVornicNewPortalTextButtonVariant::Ghost, NAME_None, 0.f, 11, FMargin(0.f), 0.f, HAlign_Center, NAME_None);
		SetPortalTooltip(Open, VornicNewPortalLoc(TEXT("OpenNote"), TEXT("Open this note")));
		Open->OnClicked.AddWeakLambda(this, [this, NoteId]() { OpenCompose(NoteId); });
		// The hover handler is tied to the panel, which lives longer than this card. The weak
		// pointer turns null when the frame is destroyed, and the handler then does nothing.
		TWeakObjectPtr<UBorder> WeakFrame(Frame);
		Open->OnHoverChanged.AddWeakLambda(this, [WeakFrame, Outline](bool bHovered) {
			if (UBorder* Shown = WeakFrame.Get())
			{
				// The brush is replaced as a whole, so radius and outline have to be passed again;
				// with the captured Outline a draft keeps its accent border while hovered.
				Shown->SetBrush(FVornicNewPortalStyle::RoundedBox(
					bHovered ? FVornicNewPortalStyle::SurfaceHover() : FVornicNewPortalStyle::Surface2(), 10.f, Outline, 1.f));
			}
		});
		AddTo(Card, Open);
	}
	// Must be added after the Open button. In the reverse order the button would lie on top and
	// take the clicks meant for the thumbnail and the toggle.
	AddTo(Card, Frame);
	return Card;
}

// Appends one card per reply, in the order of the array, and a Reply button at the end, which
// appears even when there are no replies yet.
void UVornicSceneUINotesPanel::BuildThread(const FVornicSceneUINote& Note, UVerticalBox* Box)
{
	using namespace VornicSceneUINotesPanelRows;
	if (!Box)
	{
		return;
	}
	for (const FVornicSceneUINoteReplyRow& Reply : Note.Replies)
	{
		// Unsent replies get the same accent outline as draft notes; the others have none.
		UBorder* ReplyCard = NewPaddedRoundedBorder(FVornicNewPortalStyle::Surface(), 8.f,
			Reply.bDraft ? FVornicNewPortalStyle::AccentA(0.30f) : FLinearColor::Transparent, Reply.bDraft ? 1.f : 0.f, FMargin(8.f, 6.f));
		UVerticalBox* Inside = NewWidget<UVerticalBox>();
		ReplyCard->SetContent(Inside);

		UHorizontalBox* Header = NewWidget<UHorizontalBox>();
		const FString Origin = Reply.bFromViewer ? VornicNewPortalLoc(TEXT("ReplyFromScene"), TEXT("in the scene"))
												 : VornicNewPortalLoc(TEXT("ReplyFromDashboard"), TEXT("on the dashboard"));
		AddTo(Header, NewText(FString::Printf(TEXT("%s \u00B7 %s \u00B7 %s"), *Reply.Who, *Reply.When, *Origin), 10.f, FVornicNewPortalStyle::Text5(),
						  TEXT("Regular")),
			HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
		// Status mark and edit button belong to the user's own replies. The demo reply has bMine
		// false and shows neither.
		if (Reply.bMine)
		{
			FString Mark;
			FLinearColor MarkColor;
			if (ReportMark(Reply.Report, Mark, MarkColor))
			{
				UTextBlock* MarkText = NewText(Mark, 11.f, MarkColor, TEXT("Bold"));
				// The tooltip carries the reason that came with the report, for instance for a
				// failed one.
				SetPortalTooltip(MarkText, Reply.ReportWhy);
				AddTo(Header, MarkText, HAlign_Fill, VAlign_Center, FMargin(6.f, 0.f, 2.f, 0.f));
			}
			if (UVornicNewPortalIconButton* Edit = CreateWidget<UVornicNewPortalIconButton>(this))
			{
				const FString ReplyId = Reply.Id;
				Edit->Configure(TEXT("pencil"), EVornicNewPortalIconButtonVariant::Ghost, 22.f, 12.f, VornicNewPortalLoc(TEXT("Edit"), TEXT("Edit")));
				// OpenCompose looks the id up in Notes, so the reply needs a row of its own there,
				// next to its entry in the parent's Replies. Without one the call acts like
				// closing the open note.
				Edit->OnClicked.AddWeakLambda(this, [this, ReplyId]() { OpenCompose(ReplyId); });
				AddTo(Header, Edit, HAlign_Fill, VAlign_Center);
			}
		}
		AddTo(Inside, Header);
		if (!Reply.Text.IsEmpty())
		{
			UTextBlock* Words = NewText(Reply.Text, 11.f, FVornicNewPortalStyle::Text1(), TEXT("Regular"));
			Words->SetAutoWrapText(true);
			AddTo(Inside, Words);
		}
		if (!Reply.Snapshots.IsEmpty())
		{
			// Photos and recordings are read-only inside a thread, hence false here and in the
			// loop below. The reply's own id is passed, so playing a recording names the reply and
			// not its parent.
			AddTo(Inside, BuildPhotoStrip(Reply.Id, Reply.Snapshots, false, 62.f, 43.f), HAlign_Fill, VAlign_Fill, FMargin(0.f, 5.f, 0.f, 0.f));
		}
		for (const FVornicSceneUINoteRecording& Recording : Reply.Recordings)
		{
			AddTo(Inside, BuildRecordingRow(Reply.Id, Recording, false), HAlign_Fill, VAlign_Fill, FMargin(0.f, 4.f, 0.f, 0.f));
		}
		AddTo(Box, ReplyCard, HAlign_Fill, VAlign_Fill, FMargin(0.f, 6.f, 0.f, 0.f));
	}

	if (UVornicNewPortalTextButton* ReplyButton = CreateWidget<UVornicNewPortalTextButton>(this))
	{
		const FString NoteId = Note.Id;
		ReplyButton->Configure(VornicNewPortalLoc(TEXT("WriteAReply"), TEXT("Reply")), EVornicNewPortalTextButtonVariant::AccentOutline,
			TEXT("message-square"), 14.f, 11, FMargin(9.f, 7.f), 0.f, HAlign_Center, NAME_None);
		// Read once, when the thread is built; StartReply checks the sign-in again at the click.
		ReplyButton->SetIsEnabled(bSignedIn);
		// The reason replaces the usual hint only while signed out, and only when one was given.
		SetPortalTooltip(ReplyButton, !bSignedIn && !SignedOutReason.IsEmpty()
				? SignedOutReason
				: VornicNewPortalLoc(TEXT("WriteAReplyHint"), TEXT("Answer with words, photos and recordings, like a note.")));
		ReplyButton->OnClicked.AddWeakLambda(this, [this, NoteId]() { StartReply(NoteId); });
		AddTo(Box, ReplyButton, HAlign_Left, VAlign_Fill, FMargin(0.f, 7.f, 0.f, 0.f));
	}
}

// Draws a recording with play or stop, name and duration, and registers the duration text so that
// SetRecordingProgress can change it in place, without a rebuild.
UWidget* UVornicSceneUINotesPanel::BuildRecordingRow(const FString& NoteId, const FVornicSceneUINoteRecording& Recording, bool bDeletable)
{
	using namespace VornicSceneUINotesPanelRows;
	UBorder* Frame = NewPaddedRoundedBorder(FVornicNewPortalStyle::Surface2(), 10.f, FLinearColor::Transparent, 0.f, FMargin(10.f, 8.f));
	UHorizontalBox* Row = NewWidget<UHorizontalBox>();
	Frame->SetContent(Row);
	const FString RecordingId = Recording.Id;
	if (UVornicNewPortalIconButton* Play = CreateWidget<UVornicNewPortalIconButton>(this))
	{
		// The icon reflects bPlaying as it was when the row was built. SetRecordingProgress
		// changes just the text and its colour, so switching between play and stop takes a new
		// row.
		if (Recording.bPlaying)
		{
			Play->Configure(TEXT("square"), EVornicNewPortalIconButtonVariant::Ghost, 24.f, 12.f, VornicNewPortalLoc(TEXT("Stop"), TEXT("Stop")));
			Play->SetGlyphTint(FVornicNewPortalStyle::Red(), true);
		}
		else
		{
			Play->Configure(TEXT("play"), EVornicNewPortalIconButtonVariant::Ghost, 24.f, 15.f, VornicNewPortalLoc(TEXT("Play"), TEXT("Play")));
			Play->SetGlyphTint(FVornicNewPortalStyle::Accent(), true);
		}
		// Play and stop send the same event; the listener has to know whether the recording is
		// running.
		Play->OnClicked.AddWeakLambda(this, [this, NoteId, RecordingId]() { OnPlayRecording.Broadcast(NoteId, RecordingId); });
		AddTo(Row, Play, HAlign_Fill, VAlign_Center);
	}
	AddTo(Row, NewText(Recording.Name, 12.f, FVornicNewPortalStyle::Text1(), TEXT("Regular")), HAlign_Fill, VAlign_Center, FMargin(8.f, 0.f), 1.f);
	UTextBlock* Duration = NewMonoText(Recording.Duration, 11.f, FVornicNewPortalStyle::Text5());
	AddTo(Row, Duration, HAlign_Fill, VAlign_Center);
	const FString Slot = RowsRecordingSlot(NoteId, RecordingId);
	// Adding under an existing key replaces the entry, so after a rebuild the newest row for the
	// recording is the one that gets updated.
	RecordingDurationTexts.Add(Slot, Duration);
	// Kept apart from the text block because progress overwrites the visible duration, and this
	// copy is what SetRecordingProgress puts back.
	RecordingDurations.Add(Slot, Recording.Duration);
	if (bDeletable)
	{
		if (UVornicNewPortalIconButton* Delete = CreateWidget<UVornicNewPortalIconButton>(this))
		{
			Delete->Configure(TEXT("trash-2"), EVornicNewPortalIconButtonVariant::Ghost, 24.f, 13.f, VornicNewPortalLoc(TEXT("Delete"), TEXT("Delete")));
			Delete->OnClicked.AddWeakLambda(this, [this, NoteId, RecordingId]() { OnDeleteRecording.Broadcast(NoteId, RecordingId); });
			AddTo(Row, Delete, HAlign_Fill, VAlign_Center, FMargin(6.f, 0.f, 0.f, 0.f));
		}
	}
	return Frame;
}

// Lays the photos out as tiles of a fixed size that wrap onto new lines; an empty array gives an
// empty strip.
UWidget* UVornicSceneUINotesPanel::BuildPhotoStrip(const FString& NoteId, const TArray<UTexture2D*>& Photos, bool bRemovable, float TileWidth,
	float TileHeight)
{
	UWrapBox* Strip = NewWidget<UWrapBox>();
	Strip->SetInnerSlotPadding(FVector2D(6.0, 6.0));
	for (int32 Index = 0; Index < Photos.Num(); ++Index)
	{
		USizeBox* Tile = NewWidget<USizeBox>();
		Tile->SetWidthOverride(TileWidth);
		Tile->SetHeightOverride(TileHeight);
		UOverlay* Layers = NewWidget<UOverlay>();
		Tile->AddChild(Layers);
		AddTo(Layers, NewRoundedBorder(FVornicNewPortalStyle::Border(0.16f), 8.f, FLinearColor::Transparent, 0.f));
		// A null photo still gets a tile, with a camera icon. Skipping it would leave no way to
		// see or remove that entry.
		if (UTexture2D* Photo = Photos[Index])
		{
			UImage* Image = NewWidget<UImage>();
			Image->SetBrush(FVornicNewPortalStyle::RoundedImage(Photo, FVector4(8.f, 8.f, 8.f, 8.f)));
			// Keeps the picture from taking the pointer.
			Image->SetVisibility(ESlateVisibility::HitTestInvisible);
			AddTo(Layers, Image);
		}
		else
		{
			UVornicNewPortalGlyphIcon* Camera = NewIcon(TEXT("camera"), 13.f, FVornicNewPortalStyle::Text5());
			Camera->SetVisibility(ESlateVisibility::HitTestInvisible);
			AddTo(Layers, Camera, HAlign_Center, VAlign_Center);
		}
		if (bRemovable)
		{
			if (UVornicNewPortalIconButton* Remove = CreateWidget<UVornicNewPortalIconButton>(this))
			{
				Remove->Configure(TEXT("x"), EVornicNewPortalIconButtonVariant::Ghost, 20.f, 10.f,
					VornicNewPortalLoc(TEXT("RemovePhoto"), TEXT("Remove this photo")));
				Remove->SetGlyphTint(FVornicNewPortalStyle::Red(), true);
				// Index is the photo's position when the strip was built. After photo 0 of three
				// is removed, the former photo 1 becomes 0, yet its old button would still send 1,
				// so the strip has to be rebuilt after each removal.
				Remove->OnClicked.AddWeakLambda(this, [this, NoteId, Index]() { OnRemoveSnapshot.Broadcast(NoteId, Index); });
				// Added last so that the button lies above the photo in the tile's top right
				// corner.
				AddTo(Layers, Remove, HAlign_Right, VAlign_Top);
			}
		}
		Strip->AddChild(Tile);
	}
	return Strip;
}
