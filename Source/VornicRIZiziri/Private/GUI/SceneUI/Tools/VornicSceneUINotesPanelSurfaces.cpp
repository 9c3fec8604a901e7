// The notes panel's open page: the compose surface for the user's own note and the read surface for
// anyone else's, with the blocks both share.
#include "GUI/SceneUI/Tools/VornicSceneUINotesPanel.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/EditableTextBox.h"
#include "Components/HorizontalBox.h"
#include "Components/MultiLineEditableTextBox.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/Tour/VornicTourAnchors.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalClickProxy.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalSelect.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "Styling/SlateTypes.h"
#include "System/VornicRIZiziriGlobals.h"

namespace VornicSceneUINotesPanelSurfaces
{
	// Makes a button with the settings the page's buttons share, leaving label, variant, glyph,
	// font size, padding and alignment to the caller. It returns null when the widget cannot be
	// created, so callers test the result before binding a click to it.
	UVornicNewPortalTextButton* SurfaceButton(UVornicSceneUINotesPanel* Panel, const FString& Label, EVornicNewPortalTextButtonVariant Variant,
		const TCHAR* Glyph, int32 FontSize, const FMargin& Padding, EHorizontalAlignment Align = HAlign_Center)
	{
		UVornicNewPortalTextButton* Button = CreateWidget<UVornicNewPortalTextButton>(Panel);
		if (Button)
		{
			Button->Configure(Label, Variant, Glyph, 15.f, FontSize, Padding, 0.f, Align, NAME_None);
		}
		return Button;
	}

	// The pattern prints the number and then picks the word by plural rule: 1 gives "1 stroke", 3
	// gives "3 strokes". Zero would give "0 strokes", but both surfaces ask for the text only when
	// the count is above zero.
	FString StrokeCountText(int32 Count)
	{
		return VornicNewPortalLocCount(TEXT("StrokeCount"), TEXT("{0} {0}|plural(one=stroke,other=strokes)"), Count);
	}
}

// The caller decides where Back leads: the compose surface passes a handler that returns to a
// remembered note, the read surface one that opens no note at all.
UWidget* UVornicSceneUINotesPanel::BuildBackButton(TFunction<void()> OnBack)
{
	UVornicNewPortalTextButton* Back = VornicSceneUINotesPanelSurfaces::SurfaceButton(this, VornicNewPortalLoc(TEXT("BackToNotes"), TEXT("Back to Notes")),
		EVornicNewPortalTextButtonVariant::Ghost, TEXT("chevron-left"), 13, FMargin(4.f), HAlign_Left);
	if (Back)
	{
		// The weak binding ties the handler to the panel's lifetime. The callbacks passed in
		// capture a raw this, so a plain lambda could run after the panel had been destroyed.
		Back->OnClicked.AddWeakLambda(this, MoveTemp(OnBack));
	}
	return Back;
}

UWidget* UVornicSceneUINotesPanel::BuildMediaPendingLine()
{
	UTextBlock* Line = NewText(VornicNewPortalLoc(TEXT("NoteMediaPending"), TEXT("Photos, recordings and drawing are still arriving from the project.")), 11.f,
		FVornicNewPortalStyle::Text5(), TEXT("Regular"));
	Line->SetAutoWrapText(true);
	return Line;
}

// Shows what a triggered note was asked for: the card title in capitals with the mandatory mark
// beside it, then the prompt. An empty prompt adds no row, so the plate shrinks to the title line.
UWidget* UVornicSceneUINotesPanel::BuildPromptPlate(const FVornicSceneUINote& Note)
{
	UBorder* Plate = NewPaddedRoundedBorder(FVornicNewPortalStyle::AccentA(0.08f), 10.f, FVornicNewPortalStyle::AccentA(0.28f), 1.f, FMargin(11.f, 9.f));
	UVerticalBox* Column = NewWidget<UVerticalBox>();
	Plate->SetContent(Column);
	AddTo(Column, BuildTaggedLine(NewText(Note.CardTitle.ToUpper(), 10.f, FVornicNewPortalStyle::Accent(), TEXT("Bold")), Note.bMandatory, 9, 7.f), HAlign_Left,
		VAlign_Fill);
	if (!Note.Prompt.IsEmpty())
	{
		UTextBlock* Prompt = NewText(Note.Prompt, 12.f, FVornicNewPortalStyle::Text1(), TEXT("Regular"));
		Prompt->SetAutoWrapText(true);
		AddTo(Column, Prompt, HAlign_Fill, VAlign_Fill, FMargin(0.f, 4.f, 0.f, 0.f));
	}
	return Plate;
}

// Builds the editable page by appending rows to ComposeHost; the order of the AddRow calls is the
// order on screen, and nothing here clears the box first. Labels, enabled states and icons are
// chosen once from the note as it is now, so a change such as recording starting or a save failing
// shows only after the page is built again.
void UVornicSceneUINotesPanel::BuildComposeSurface(const FVornicSceneUINote& Note)
{
	using namespace VornicSceneUINotesPanelSurfaces;
	UVerticalBox* Box = ComposeHost;
	if (!Box)
	{
		return;
	}
	// Copied because the click lambdas below capture it by value. They run long after this call,
	// when the Note reference may no longer point at a live entry.
	const FString NoteId = Note.Id;
	const bool bReplyNote = Note.bReply;

	AddRow(Box, BuildBackButton([this]() {
		// The id is taken out before the member is emptied, and the member is emptied before
		// OpenCompose runs, so the remembered note is used for one step back only. With nothing
		// remembered, OpenCompose gets an empty id, the same as Back on the read surface.
		const FString Back = BackNoteId;
		BackNoteId.Empty();
		OpenCompose(Back);
	}),
		0.f);
	if (Note.bMediaPending)
	{
		AddRow(Box, BuildMediaPendingLine(), 8.f);
	}
	// The reply test comes first, so a note flagged both as reply and as triggered gets the
	// "Replying to" plate and not the prompt plate. A note with neither flag gets no plate and has
	// a title field instead.
	if (bReplyNote)
	{
		UBorder* Plate = NewPaddedRoundedBorder(FVornicNewPortalStyle::Surface2(), 10.f, FVornicNewPortalStyle::Border(0.1f), 1.f, FMargin(11.f, 9.f));
		UHorizontalBox* Row = NewWidget<UHorizontalBox>();
		Plate->SetContent(Row);
		AddTo(Row, NewIcon(TEXT("message-square"), 13.f, FVornicNewPortalStyle::Text5()), HAlign_Fill, VAlign_Center, FMargin(0.f, 0.f, 8.f, 0.f));
		UTextBlock* To = NewText(FString::Printf(TEXT("%s %s"), *VornicNewPortalLoc(TEXT("ReplyingTo"), TEXT("Replying to")), *Note.ReplyTo), 12.f,
			FVornicNewPortalStyle::Text1(), TEXT("Regular"));
		To->SetAutoWrapText(true);
		AddTo(Row, To, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
		AddRow(Box, Plate, 11.f);
	}
	else if (Note.bTriggered)
	{
		AddRow(Box, BuildPromptPlate(Note), 11.f);
	}
	// Being signed out does not stop the page from being built: the fields and media buttons still
	// follow, and only Save is disabled further down. SignedOutReason replaces the general
	// explanation when it has text.
	if (!bSignedIn)
	{
		UBorder* Plate = NewPaddedRoundedBorder(FVornicNewPortalStyle::RedA(0.1f), 10.f, FVornicNewPortalStyle::RedA(0.35f), 1.f, FMargin(11.f, 9.f));
		UHorizontalBox* Row = NewWidget<UHorizontalBox>();
		Plate->SetContent(Row);
		AddTo(Row, NewIcon(TEXT("triangle-alert"), 14.f, FVornicNewPortalStyle::Red()), HAlign_Fill, VAlign_Center, FMargin(0.f, 0.f, 8.f, 0.f));
		UTextBlock* Why = NewText(!SignedOutReason.IsEmpty() ? SignedOutReason
															 : VornicNewPortalLoc(TEXT("NotesNotSignedIn"),
																   TEXT("You are not signed in, so this note cannot be saved. Sign in to your cloud account and "
																		"the note saves as you write it.")),
			11.f, FVornicNewPortalStyle::Text1(), TEXT("Regular"));
		Why->SetAutoWrapText(true);
		AddTo(Row, Why, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
		AddRow(Box, Plate, 11.f);
	}
	// Only a free note has an editable title. A triggered note is already headed by its card title
	// and a reply by the person it answers.
	if (!Note.bTriggered && !bReplyNote)
	{
		TitleBox = NewPanelField(VornicNewPortalLoc(TEXT("NoteTitleHint"), TEXT("Title (optional)")));
		if (TitleBox)
		{
			TitleBox->SetText(FText::FromString(Note.Title));
			TitleBox->OnTextCommitted.AddDynamic(this, &UVornicSceneUINotesPanel::HandleTitleCommitted);
			AddRow(Box, TitleBox, 11.f);
		}
	}

	// Words.
	DescriptionBox = NewWidget<UMultiLineEditableTextBox>();
	if (DescriptionBox)
	{
		// Works on a copy of the widget's current style, so whatever is not overridden here keeps
		// its value. The four background brushes are emptied because the rounded border around the
		// box draws the background; otherwise two frames would show, one inside the other.
		FEditableTextBoxStyle Style = DescriptionBox->WidgetStyle;
		Style.BackgroundImageNormal = FVornicNewPortalStyle::Empty();
		Style.BackgroundImageHovered = FVornicNewPortalStyle::Empty();
		Style.BackgroundImageFocused = FVornicNewPortalStyle::Empty();
		Style.BackgroundImageReadOnly = FVornicNewPortalStyle::Empty();
		Style.ForegroundColor = FSlateColor(FVornicNewPortalStyle::Text1());
		// The panel's font scale has to be applied by hand, since this font goes straight into the
		// style: at a scale of 1.5 the size passed is 19.5.
		Style.SetFont(FVornicNewPortalStyle::Font(13.f * EffectiveFontScale(), TEXT("Regular")));
		DescriptionBox->SetWidgetStyle(Style);
		DescriptionBox->SetHintText(FText::FromString(bReplyNote ? VornicNewPortalLoc(TEXT("ReplyWordsHint"), TEXT("Your answer\u2026"))
																  : VornicNewPortalLoc(TEXT("NoteWordsHint"), TEXT("What did you see?"))));
		DescriptionBox->SetText(FText::FromString(Note.Description));
		DescriptionBox->OnTextCommitted.AddDynamic(this, &UVornicSceneUINotesPanel::HandleDescriptionCommitted);
		UBorder* Frame = NewPaddedRoundedBorder(FVornicNewPortalStyle::Surface2(), 10.f, FVornicNewPortalStyle::Border(0.08f), 1.f, FMargin(10.f));
		Frame->SetContent(DescriptionBox);
		USizeBox* MinHeight = NewWidget<USizeBox>();
		// A minimum and not a fixed height: an empty box still offers 74 units to click and type
		// in, and longer text can make it grow.
		MinHeight->SetMinDesiredHeight(74.f);
		MinHeight->AddChild(Frame);
		AddRow(Box, MinHeight, 10.f);
	}

	if (UVornicNewPortalTextButton* Snapshot = SurfaceButton(this, VornicNewPortalLoc(TEXT("TakeSnapshot"), TEXT("Take snapshot")),
			EVornicNewPortalTextButtonVariant::AccentOutline, TEXT("camera"), 12, FMargin(10.f)))
	{
		SetPortalTooltip(Snapshot, VornicNewPortalLoc(TEXT("TakeSnapshotHint"),
									   TEXT("The panel clears and the next click takes the shot. Anything drawn in the scene is in the picture.")));
		// The panel takes no picture itself. It only announces which note wants one, and the
		// listener does the rest.
		Snapshot->OnClicked.AddWeakLambda(this, [this, NoteId]() { OnTakeSnapshot.Broadcast(NoteId); });
		AddRow(Box, Snapshot, 10.f);
		FVornicTourAnchors::Register(VornicTourAnchor::NotesSnapshot, Snapshot);
	}
	if (!Note.Snapshots.IsEmpty())
	{
		// The boolean is true here and false on the read surface, as it is for BuildRecordingRow
		// below, so it marks the user's own media apart from someone else's. The size differs as
		// well: 78 by 54 here, 118 by 82 there.
		AddRow(Box, BuildPhotoStrip(NoteId, Note.Snapshots, true, 78.f, 54.f), 8.f);
	}

	// Replies have no drawing row, which also means the drawing tour anchor is not registered
	// while a reply is being built.
	if (!bReplyNote)
	{
		UHorizontalBox* DrawRow = NewWidget<UHorizontalBox>();
		// Both looks of this button share one click handler. bDrawing changes only the label,
		// variant and tooltip, while the event is the same toggle, so the listener has to know
		// whether drawing is being started or stopped.
		UVornicNewPortalTextButton* Draw = Note.bDrawing
			? SurfaceButton(this, VornicNewPortalLoc(TEXT("StopDrawing"), TEXT("Stop drawing")), EVornicNewPortalTextButtonVariant::Primary, TEXT("pen"), 12,
				  FMargin(10.f))
			: SurfaceButton(this, VornicNewPortalLoc(TEXT("DrawOnScene"), TEXT("Draw")), EVornicNewPortalTextButtonVariant::AccentOutline, TEXT("pen"), 12,
				  FMargin(10.f));
		if (Draw)
		{
			SetPortalTooltip(Draw, Note.bDrawing ? VornicNewPortalLoc(TEXT("StopDrawingHint"), TEXT("Back to the mode you were in. What you drew stays with the note."))
												 : VornicNewPortalLoc(TEXT("DrawOnSceneHint"),
													   TEXT("Draw on the scene; the strokes belong to this note and go up with it. They show while the note is "
															"open and hide when it closes.")));
			Draw->OnClicked.AddWeakLambda(this, [this, NoteId]() { OnNoteDrawToggled.Broadcast(NoteId); });
			AddTo(DrawRow, Draw, HAlign_Fill, VAlign_Center);
		}
		if (Note.StrokeCount > 0)
		{
			AddTo(DrawRow, NewText(FString::Printf(TEXT("%s  %s"), TEXT("\u270E"), *StrokeCountText(Note.StrokeCount)), 11.f, FVornicNewPortalStyle::Text5(),
							   TEXT("Regular")),
				HAlign_Fill, VAlign_Center, FMargin(10.f, 0.f, 0.f, 0.f));
		}
		AddRow(Box, DrawRow, 10.f);
		// The anchor is the whole row and not the button, so the tour highlight also covers the
		// stroke count and is registered even if the button could not be created.
		FVornicTourAnchors::Register(VornicTourAnchor::NotesDraw, DrawRow);
	}

	AddRow(Box, NewText(VornicNewPortalLoc(TEXT("VoiceRecordings"), TEXT("Voice Recordings")), 12.f, FVornicNewPortalStyle::Text5(), TEXT("Bold")), 13.f);
	UHorizontalBox* RecordRow = NewWidget<UHorizontalBox>();
	DeviceCombo = CreateWidget<UVornicNewPortalSelect>(this);
	if (DeviceCombo)
	{
		DeviceCombo->SetPlaceholder(VornicNewPortalLoc(TEXT("NoRecordingDevice"), TEXT("No recording device")));
		// The list starts on its first entry, and a device stored on the note then replaces that
		// choice. With no stored device the first one stays selected.
		DeviceCombo->SetOptions(Devices, 0);
		if (!Note.Device.IsEmpty())
		{
			DeviceCombo->SetSelectedOption(Note.Device);
		}
		// Bound after the options and the selection are set, so filling the control cannot reach
		// the handler and be reported as a choice made by the user.
		DeviceCombo->OnSelectionChanged.AddUObject(this, &UVornicSceneUINotesPanel::HandleDeviceIndexSelected);
		USizeBox* Height = NewWidget<USizeBox>();
		Height->SetHeightOverride(38.f);
		Height->AddChild(DeviceCombo);
		AddTo(RecordRow, Height, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	}
	UButton* Record = NewWidget<UButton>();
	if (Record)
	{
		Record->SetStyle(FVornicNewPortalStyle::ButtonStyle(FLinearColor::Transparent, FVornicNewPortalStyle::RedA(0.12f), FVornicNewPortalStyle::RedA(0.2f), 10.f,
			FVornicNewPortalStyle::Red(), FVornicNewPortalStyle::Red(), 1.f));
		SetPortalTooltip(Record, Note.bRecording ? VornicNewPortalLoc(TEXT("StopRecording"), TEXT("Stop Recording")) : VornicNewPortalLoc(TEXT("Record"), TEXT("Record")));
		// This is a dynamic delegate without parameters, so it cannot carry NoteId the way the
		// lambdas do. HandleRecordClicked reads OpenNoteId instead, which must therefore name the
		// note shown on this page.
		Record->OnClicked.AddDynamic(this, &UVornicSceneUINotesPanel::HandleRecordClicked);
		USizeBox* Mark = NewWidget<USizeBox>();
		Mark->SetWidthOverride(12.f);
		Mark->SetHeightOverride(12.f);
		// The mark is 12 units wide, so a corner radius of 6 makes a full circle, the usual record
		// sign. While recording, a radius of 2 leaves a nearly square block, the usual stop sign.
		UBorder* Dot = NewRoundedBorder(FVornicNewPortalStyle::Red(), Note.bRecording ? 2.f : 6.f, FLinearColor::Transparent, 0.f);
		// The dot and its size box ignore the pointer, so hover and click go to the button that
		// holds them.
		Dot->SetVisibility(ESlateVisibility::HitTestInvisible);
		Mark->AddChild(Dot);
		Mark->SetVisibility(ESlateVisibility::HitTestInvisible);
		AddTo(Record, Mark, HAlign_Center, VAlign_Center);
		USizeBox* Square = NewWidget<USizeBox>();
		Square->SetWidthOverride(38.f);
		Square->SetHeightOverride(38.f);
		Square->AddChild(Record);
		AddTo(RecordRow, Square, HAlign_Fill, VAlign_Center, FMargin(8.f, 0.f, 0.f, 0.f));
	}
	AddRow(Box, RecordRow, 8.f);
	FVornicTourAnchors::Register(VornicTourAnchor::NotesRecord, RecordRow);
	for (const FVornicSceneUINoteRecording& Recording : Note.Recordings)
	{
		AddRow(Box, BuildRecordingRow(NoteId, Recording, true), 6.f);
	}

	// Save, its hint, delete.
	const TCHAR* SaveKey = nullptr;
	const TCHAR* SaveEnglish = nullptr;
	// The localisation key and its English text are set as a pair in each branch and must stay
	// matched. A failed reply, for example, gets ReplySendAgain with "Send again". Sent uses one
	// label for notes and replies, and default covers each report state not named here.
	switch (Note.Report)
	{
	case EVornicNoteReport::Sending:
		SaveKey = bReplyNote ? TEXT("ReplySending") : TEXT("NoteSaving");
		SaveEnglish = bReplyNote ? TEXT("Sending\u2026") : TEXT("Saving\u2026");
		break;
	case EVornicNoteReport::Failed:
		SaveKey = bReplyNote ? TEXT("ReplySendAgain") : TEXT("NoteSaveAgain");
		SaveEnglish = bReplyNote ? TEXT("Send again") : TEXT("Save again");
		break;
	case EVornicNoteReport::Sent:
		SaveKey = TEXT("NoteSaveChanges");
		SaveEnglish = TEXT("Save changes");
		break;
	default:
		SaveKey = bReplyNote ? TEXT("ReplySend") : TEXT("NoteSave");
		SaveEnglish = bReplyNote ? TEXT("Send reply") : TEXT("Save");
		break;
	}
	if (UVornicNewPortalTextButton* Save = CreateWidget<UVornicNewPortalTextButton>(this))
	{
		Save->Configure(VornicNewPortalLoc(SaveKey, SaveEnglish), EVornicNewPortalTextButtonVariant::Primary, TEXT("save"), 15.f, 13, FMargin(14.f, 11.f),
			0.f, HAlign_Center, NAME_None);
		// Saving needs a signed-in user and no send in progress, which keeps a second click from
		// sending the same note twice. The click handler is bound only when this holds, so
		// enabling the button later without rebuilding the page would leave it doing nothing.
		const bool bCanSave = bSignedIn && Note.Report != EVornicNoteReport::Sending;
		Save->SetIsEnabled(bCanSave);
		if (bCanSave)
		{
			Save->OnClicked.AddWeakLambda(this, [this, NoteId]() { OnSaveNote.Broadcast(NoteId); });
		}
		if (!bSignedIn && !SignedOutReason.IsEmpty())
		{
			SetPortalTooltip(Save, SignedOutReason);
		}
		AddRow(Box, Save, 14.f);
	}
	// ReportWhy wins over every other text, whatever the report state. Without it, Sent explains
	// that saving again updates, and the other states, Sending and Failed included, fall back to
	// the general hint. The colour is decided separately, so a failure without a reason shows that
	// general hint in red.
	const FString Hint = !Note.ReportWhy.IsEmpty() ? Note.ReportWhy
		: Note.Report == EVornicNoteReport::Sent
		? (bReplyNote ? VornicNewPortalLoc(TEXT("ReplySentHint"), TEXT("This reply is on the note. Saving again updates it."))
					  : VornicNewPortalLoc(TEXT("NoteSentHint"), TEXT("This note is on the dashboard. Saving again updates it.")))
		: (bReplyNote ? VornicNewPortalLoc(TEXT("ReplySendHint"),
							TEXT("Sending puts it under the note: your words, the photos and the recordings, for everyone who reads it."))
					  : VornicNewPortalLoc(TEXT("NoteSaveHint"),
							TEXT("Saving sends it: your words, the photos, the recordings and the drawing go to the dashboard.")));
	UTextBlock* HintText = NewText(Hint, 11.f, Note.Report == EVornicNoteReport::Failed ? FVornicNewPortalStyle::Red() : FVornicNewPortalStyle::Text5(),
		TEXT("Regular"));
	HintText->SetAutoWrapText(true);
	AddRow(Box, HintText, 6.f);
	if (Note.bCanDelete)
	{
		if (UVornicNewPortalTextButton* Delete = SurfaceButton(this,
				bReplyNote ? VornicNewPortalLoc(TEXT("DiscardReply"), TEXT("Discard Reply")) : VornicNewPortalLoc(TEXT("DeleteNote"), TEXT("Delete Note")),
				EVornicNewPortalTextButtonVariant::Danger, TEXT("trash-2"), 12, FMargin(10.f)))
		{
			// Discarding a reply and deleting a note raise the same event. Only the label differs,
			// so a listener that must tell them apart has to look at the note behind the id.
			Delete->OnClicked.AddWeakLambda(this, [this, NoteId]() { OnDeleteNote.Broadcast(NoteId); });
			AddRow(Box, Delete, 13.f);
		}
	}
}

// Builds the page for a note the user cannot edit, into the same ComposeHost. Unlike the compose
// page it leaves out what is empty: no words, photos, strokes or recordings means no row or
// heading for them.
void UVornicSceneUINotesPanel::BuildReadSurface(const FVornicSceneUINote& Note)
{
	using namespace VornicSceneUINotesPanelSurfaces;
	UVerticalBox* Box = ComposeHost;
	if (!Box)
	{
		return;
	}
	const FString NoteId = Note.Id;
	AddRow(Box, BuildBackButton([this]() { OpenCompose(FString()); }), 0.f);

	UBorder* Header = NewPaddedRoundedBorder(FVornicNewPortalStyle::Surface2(), 10.f, FVornicNewPortalStyle::Border(0.08f), 1.f, FMargin(11.f, 9.f));
	UVerticalBox* HeaderColumn = NewWidget<UVerticalBox>();
	Header->SetContent(HeaderColumn);
	UHorizontalBox* TitleRow = NewWidget<UHorizontalBox>();
	UTextBlock* Title = NewText(Note.Label.IsEmpty() ? VornicNewPortalLoc(TEXT("Note"), TEXT("Note")) : Note.Label, 13.f, FVornicNewPortalStyle::Text1(), TEXT("Bold"));
	Title->SetAutoWrapText(true);
	AddTo(TitleRow, Title, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	if (Note.bMandatory)
	{
		AddTo(TitleRow, BuildRequiredTag(10), HAlign_Fill, VAlign_Center, FMargin(6.f, 0.f, 0.f, 0.f));
	}
	AddTo(HeaderColumn, TitleRow);
	// The trim removes the blank left when one part is missing: an empty date with "10:40" gives
	// "10:40", and two empty parts give an empty string, which the tests below rely on.
	const FString TimePart = FString::Printf(TEXT("%s %s"), *Note.Date, *Note.When).TrimStartAndEnd();
	// The separator appears only when there are two parts to separate. With just a name or just a
	// time that part stands alone, and with neither the author line is left out.
	const FString Author = !Note.Who.IsEmpty() && !TimePart.IsEmpty() ? FString::Printf(TEXT("%s \u00B7 %s"), *Note.Who, *TimePart)
		: !Note.Who.IsEmpty()											 ? Note.Who
																		 : TimePart;
	if (!Author.IsEmpty())
	{
		UTextBlock* AuthorLine = NewText(Author, 10.f, FVornicNewPortalStyle::Text5(), TEXT("Regular"));
		AuthorLine->SetAutoWrapText(true);
		AddTo(HeaderColumn, AuthorLine, HAlign_Fill, VAlign_Fill, FMargin(0.f, 3.f, 0.f, 0.f));
	}
	AddRow(Box, Header, 11.f);

	if (Note.bMediaPending)
	{
		AddRow(Box, BuildMediaPendingLine(), 8.f);
	}
	// There is no reply check here, so the prompt plate depends on bTriggered alone.
	if (Note.bTriggered)
	{
		AddRow(Box, BuildPromptPlate(Note), 11.f);
	}
	if (!Note.Description.IsEmpty())
	{
		UBorder* Words = NewPaddedRoundedBorder(FVornicNewPortalStyle::Surface2(), 10.f, FVornicNewPortalStyle::Border(0.08f), 1.f, FMargin(10.f));
		UTextBlock* Text = NewText(Note.Description, 13.f, FVornicNewPortalStyle::Text1(), TEXT("Regular"));
		Text->SetAutoWrapText(true);
		Words->SetContent(Text);
		AddRow(Box, Words, 10.f);
	}
	if (!Note.Snapshots.IsEmpty())
	{
		AddRow(Box, BuildPhotoStrip(NoteId, Note.Snapshots, false, 118.f, 82.f), 10.f);
	}
	if (Note.StrokeCount > 0)
	{
		UTextBlock* Drawing = NewText(FString::Printf(TEXT("%s  %s  \u00B7  %s"), TEXT("\u270E"), *StrokeCountText(Note.StrokeCount),
										  *VornicNewPortalLoc(TEXT("DrawingShownInScene"), TEXT("Their drawing is shown in the scene while this note is open."))),
			11.f, FVornicNewPortalStyle::Text5(), TEXT("Regular"));
		Drawing->SetAutoWrapText(true);
		AddRow(Box, Drawing, 8.f);
	}
	if (!Note.Recordings.IsEmpty())
	{
		AddRow(Box, NewText(VornicNewPortalLoc(TEXT("VoiceRecordings"), TEXT("Voice Recordings")), 12.f, FVornicNewPortalStyle::Text5(), TEXT("Bold")), 13.f);
		for (const FVornicSceneUINoteRecording& Recording : Note.Recordings)
		{
			AddRow(Box, BuildRecordingRow(NoteId, Recording, false), 6.f);
		}
	}
	if (UVornicNewPortalTextButton* View = SurfaceButton(this, VornicNewPortalLoc(TEXT("GoToNoteView"), TEXT("Go to note view")),
			EVornicNewPortalTextButtonVariant::AccentOutline, TEXT("eye"), 12, FMargin(10.f)))
	{
		View->OnClicked.AddWeakLambda(this, [this, NoteId]() { OnViewNote.Broadcast(NoteId); });
		AddRow(Box, View, 12.f);
	}
	// The thread is appended to the same box, so this has to stay last for it to appear under the
	// note's own content.
	BuildThread(Note, Box);
}

// Runs on every kind of commit, since the commit type is ignored: leaving the field stores the
// title just as Enter does. The panel's own copy is changed first, then listeners are told.
void UVornicSceneUINotesPanel::HandleTitleCommitted(const FText& Text, ETextCommit::Type CommitType)
{
	(void)CommitType;
	if (OpenNoteId.IsEmpty())
	{
		return;
	}
	const FString Value = Text.ToString();
	// Ids are compared without regard to case. If the note is no longer in the list, the local
	// update is skipped but the event still goes out.
	if (FVornicSceneUINote* Row = Notes.FindByPredicate([this](const FVornicSceneUINote& Each) { return Each.Id.Equals(OpenNoteId, ESearchCase::IgnoreCase); }))
	{
		Row->Title = Value;
		// The label is what the read surface uses as its heading, so it has to follow the title.
		// An emptied title empties it too, and the heading then falls back to "Note".
		Row->Label = Value;
	}
	// Listeners get a copy of the id, so one that opens another note during the broadcast does not
	// change the key under the listeners that follow.
	const FString Key = OpenNoteId;
	OnNoteTitle.Broadcast(Key, Value);
}

// Follows the same path as the title handler, but touches only Description; the label does not
// depend on the words.
void UVornicSceneUINotesPanel::HandleDescriptionCommitted(const FText& Text, ETextCommit::Type CommitType)
{
	(void)CommitType;
	if (OpenNoteId.IsEmpty())
	{
		return;
	}
	const FString Value = Text.ToString();
	if (FVornicSceneUINote* Row = Notes.FindByPredicate([this](const FVornicSceneUINote& Each) { return Each.Id.Equals(OpenNoteId, ESearchCase::IgnoreCase); }))
	{
		Row->Description = Value;
	}
	const FString Key = OpenNoteId;
	OnNoteDescription.Broadcast(Key, Value);
}

void UVornicSceneUINotesPanel::HandleDeviceIndexSelected(int32 Index)
{
	// The control reports a position, which is turned into a name through Devices, so that array
	// must still match the options given to the control. An index outside it, such as -1 for no
	// selection, is ignored.
	if (Devices.IsValidIndex(Index) && !OpenNoteId.IsEmpty())
	{
		const FString Key = OpenNoteId;
		OnNoteDevice.Broadcast(Key, Devices[Index]);
	}
}

// Only asks for the toggle. bRecording is not changed here, so the button keeps its look until the
// page is rebuilt from an updated note.
void UVornicSceneUINotesPanel::HandleRecordClicked()
{
	if (!OpenNoteId.IsEmpty())
	{
		const FString Key = OpenNoteId;
		OnNoteRecordToggled.Broadcast(Key);
	}
}
