// The lobby's three menus: the model picker (host only), the audio-device menu and the language
// section of the model card, and the look shared by the lobby's text inputs. A choice is raised as
// an event and not applied beyond closing the menu; the controller pushes the new state back.
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopCollabLobby.h"

#include "Components/Border.h"
#include "Components/EditableTextBox.h"
#include "Components/HorizontalBox.h"
#include "Components/Image.h"
#include "Components/Overlay.h"
#include "Components/ScrollBox.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "Styling/SlateTypes.h"

// Shared by the picker search box and the language search box, so both keep the same look. A null
// Box is ignored, so callers can pass a widget without checking it first.
void UVornicNewPortalDesktopCollabLobby::StyleLobbyInput(UEditableTextBox* Box, float Size)
{
	using FStyle = FVornicNewPortalStyle;
	if (!Box)
	{
		return;
	}
	Box->SetWidgetStyle(FStyle::FieldStyle(Size, FStyle::Text(), FStyle::Text()));
}

// Walks the options in order and returns the label of the first whose code matches without regard
// to case, so "EN-us" finds the "en-US" entry. An unset id and an id that is not in the list both
// give an empty string, which AddLanguageSection takes as the cue to show its placeholder.
FString UVornicNewPortalDesktopCollabLobby::LanguageLabel(const TArray<FVornicNewPortalLanguageOption>& Options, const FString& Id)
{
	if (Id.IsEmpty())
	{
		return FString();
	}
	for (const FVornicNewPortalLanguageOption& Option : Options)
	{
		if (Option.Code.Equals(Id, ESearchCase::IgnoreCase))
		{
			return Option.Label;
		}
	}
	return FString();
}

// --- Model picker ---

UWidget* UVornicNewPortalDesktopCollabLobby::BuildModelPickerPanel()
{
	using FStyle = FVornicNewPortalStyle;
	// The search box and the rows box are created before the layout is chosen, so both layouts
	// share the same members and the other picker methods need not know which one was built. No
	// rows are made here; RebuildPickerRows fills PickerRowsBox once the picker is open.
	PickerSearchBox = NewWidget<UEditableTextBox>(TEXT("CollabPickerSearch"));
	PickerSearchBox->SetHintText(FText::FromString(VornicNewPortalLoc(TEXT("SearchModels"), TEXT("Search models"))));
	PickerSearchBox->OnTextChanged.AddDynamic(this, &UVornicNewPortalDesktopCollabLobby::HandlePickerSearchChanged);
	PickerRowsBox = NewWidget<UVerticalBox>(TEXT("CollabPickerRows"));
	UScrollBox* Scroll = NewScrollBox(Orient_Vertical);
	UVerticalBox* Column = NewWidget<UVerticalBox>();
	// Wraps the one PickerSearchBox in a bordered row with an icon. A widget has a single parent,
	// so this is called once per build, by whichever layout branch runs, with that layout's sizes.
	auto SearchField = [this](float Radius, const FMargin& Padding, float IconSize, float IconGap, float TextSize)
	{
		UBorder* Field = NewPaddedRoundedBorder(FVornicNewPortalStyle::Surface(), Radius, FVornicNewPortalStyle::Border(0.08f), 1.f, Padding);
		UHorizontalBox* Row = NewWidget<UHorizontalBox>();
		AddTo(Row, NewIcon(TEXT("search"), IconSize, FVornicNewPortalStyle::Text6()), HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, IconGap, 0.f));
		StyleLobbyInput(PickerSearchBox, TextSize);
		AddTo(Row, PickerSearchBox, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
		Field->SetContent(Row);
		return Field;
	};
	if (bCompactOverlays)
	{
		// A sheet over the whole card.
		UBorder* Sheet = NewRoundedBorder(FStyle::Surface2(), 0.f, FLinearColor::Transparent, 0.f, TEXT("CollabPicker"));
		UHorizontalBox* Header = NewWidget<UHorizontalBox>();
		AddTo(Header, NewHeading(VornicNewPortalLoc(TEXT("ChooseAModel"), TEXT("Choose a model")), 16.f, FStyle::Text()), HAlign_Fill, VAlign_Center,
			FMargin(0.f), 1.f);
		if (UVornicNewPortalIconButton* Close = MakeLobbyIconButton(TEXT("x"), false, 34.f, 17.f, VornicNewPortalLoc(TEXT("Close"), TEXT("Close"))))
		{
			Close->OnClicked.AddWeakLambda(this, [this]() { ClosePicker(); });
			AddTo(Header, Close, HAlign_Right, VAlign_Center);
		}
		AddTo(Column, Header, HAlign_Fill, VAlign_Fill, FMargin(18.f, 15.f));
		AddTo(Column, MakeLobbyRule(false));
		AddTo(Column, SearchField(11.f, FMargin(13.f, 11.f), 16.f, 9.f, 14.f), HAlign_Fill, VAlign_Fill, FMargin(18.f, 13.f));
		// Just the rows go into the scroll box. The header, the rule and the search field are
		// added to Column directly, so they stay in place while the list scrolls.
		AddTo(Scroll, PickerRowsBox);
		AddTo(Column, Scroll, HAlign_Fill, VAlign_Fill, FMargin(12.f, 2.f, 12.f, 16.f), 1.f);
		Sheet->SetContent(Column);
		PickerPanel = Sheet;
		return Sheet;
	}
	// A popover under the change button.
	USizeBox* Size = NewWidget<USizeBox>(TEXT("CollabPicker"));
	Size->SetWidthOverride(288.f);
	// This is a cap and not a fixed height: a short list gives a smaller popover, and a long one
	// scrolls inside the 320 units.
	Size->SetMaxDesiredHeight(320.f);
	UBorder* Frame = NewPaddedRoundedBorder(FStyle::Surface2(), 14.f, FStyle::Border(0.12f), 1.f, FMargin(8.f));
	AddTo(Column, SearchField(9.f, FMargin(9.f, 7.f), 13.f, 8.f, 12.f), HAlign_Fill, VAlign_Fill, FMargin(2.f, 2.f, 2.f, 8.f));
	AddTo(Scroll, PickerRowsBox);
	AddTo(Column, Scroll, HAlign_Fill, VAlign_Fill, FMargin(0.f), 1.f);
	Frame->SetContent(Column);
	Size->AddChild(Frame);
	PickerPanel = Size;
	return Size;
}

// Keeps the text as typed and leaves the trimming to RebuildPickerRows, which filters again on
// each change.
void UVornicNewPortalDesktopCollabLobby::HandlePickerSearchChanged(const FText& Text)
{
	PickerSearch = Text.ToString();
	RebuildPickerRows();
}

// The flag is flipped before the rebuild because RebuildPickerRows reads it to decide between
// filling the list and emptying it. PickerSearch is left alone, so an earlier filter still applies
// when the picker opens again.
void UVornicNewPortalDesktopCollabLobby::TogglePicker()
{
	bPickerOpen = !bPickerOpen;
	if (PickerPanel)
	{
		PickerPanel->SetVisibility(bPickerOpen ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
	}
	RebuildPickerRows();
}

// Can be called when the picker is already closed: the flag and visibility are simply set again,
// and the rebuild empties a list that is already empty.
void UVornicNewPortalDesktopCollabLobby::ClosePicker()
{
	bPickerOpen = false;
	if (PickerPanel)
	{
		PickerPanel->SetVisibility(ESlateVisibility::Collapsed);
	}
	RebuildPickerRows();
}

// Looks the id up in PickerModels, ignoring case. An id that is no longer in the list changes
// nothing, raises nothing and leaves the picker open.
void UVornicNewPortalDesktopCollabLobby::PickModel(const FString& Guid)
{
	const FVornicNewPortalItemData* Item =
		PickerModels.FindByPredicate([&Guid](const FVornicNewPortalItemData& Row) { return Row.Guid.Equals(Guid, ESearchCase::IgnoreCase); });
	if (!Item)
	{
		return;
	}
	// The current model again is still reported.
	const FVornicNewPortalItemData Chosen = *Item;
	// Model is replaced before the picker closes and the event goes out last, so whoever handles
	// "Collab.ModelChanged" finds the new model in place and the picker shut. Working from the
	// copy keeps the guid valid even if PickerModels is replaced along the way.
	Model = Chosen;
	ApplyModelName();
	ClosePicker();
	Raise(TEXT("Collab.ModelChanged"), Chosen.Guid);
}

// Brings the rows in line with the open flag, the search text, the model list and the current
// model. It first works out which models match, then compares a text signature of them with the
// last one drawn, and builds widgets only when something differs.
void UVornicNewPortalDesktopCollabLobby::RebuildPickerRows()
{
	using FStyle = FVornicNewPortalStyle;
	if (!PickerRowsBox)
	{
		return;
	}
	if (!bPickerOpen)
	{
		// A closed picker holds no rows. The signature is dropped with them, so the next opening
		// builds the list afresh.
		PickerRowsBox->ClearChildren();
		PickerSignature.Reset();
		ListedPickerGuids.Reset();
		return;
	}
	const FString Query = PickerSearch.TrimStartAndEnd();
	// These pointers refer to elements of PickerModels, so they are good just for this call and
	// must not be stored.
	TArray<const FVornicNewPortalItemData*> Listed;
	// The signature starts with the current model's guid because the check mark depends on it:
	// choosing another model must redraw the rows even when the list itself is unchanged.
	FString Signature = Model.Guid + TEXT("\n");
	for (const FVornicNewPortalItemData& Item : PickerModels)
	{
		// Name and author are searched, the meta line is not. Typing " ada " is trimmed to "ada"
		// and matches a model by "Ada Brooks" whatever its name. An empty query lists every model.
		if (Query.IsEmpty() || Item.Name.Contains(Query, ESearchCase::IgnoreCase) || Item.Author.Contains(Query, ESearchCase::IgnoreCase))
		{
			Listed.Add(&Item);
			// One line per listed model holds everything its row displays. The thumbnail goes in
			// as its address, so a row whose picture arrives later gets a different signature and
			// is redrawn.
			Signature += FString::Printf(TEXT("%s|%s|%s|%s|%llu\n"), *Item.Guid, *Item.Name, *Item.Author, *Item.MetaLine,
				static_cast<unsigned long long>(reinterpret_cast<UPTRINT>(Item.Thumbnail)));
		}
	}
	// The same list again keeps its rows (and their thumbnails).
	if (PickerRowsBox->GetChildrenCount() == Listed.Num() && Signature.Equals(PickerSignature, ESearchCase::IgnoreCase))
	{
		return;
	}
	// The child count was compared as well as the text because a newly built PickerRowsBox is
	// empty while PickerSignature may still describe the rows of the previous panel. With two
	// matches and no children, 0 differs from 2 and the rows are built.
	PickerSignature = Signature;
	PickerRowsBox->ClearChildren();
	ListedPickerGuids.Reset();
	const bool bCompact = bCompactOverlays;
	for (const FVornicNewPortalItemData* Item : Listed)
	{
		const bool bCurrent = Item->Guid.Equals(Model.Guid, ESearchCase::IgnoreCase);
		// Recorded in the same order as the rows are added, so an index into ListedPickerGuids is
		// also the index of the row in PickerRowsBox.
		ListedPickerGuids.Add(Item->Guid);
		UHorizontalBox* Row = NewWidget<UHorizontalBox>();
		USizeBox* ThumbBox = NewWidget<USizeBox>();
		// In the popover the text gets what the fixed parts leave over: 288 wide, less 16 frame
		// padding, 16 row padding, 52 thumbnail and 11 gap, is about 193, before borders and any
		// scroll bar. Longer names rely on the ellipsis.
		ThumbBox->SetWidthOverride(bCompact ? 64.f : 52.f);
		ThumbBox->SetHeightOverride(bCompact ? 42.f : 32.f);
		const float Radius = bCompact ? 9.f : 7.f;
		if (Item->Thumbnail)
		{
			UImage* Thumb = NewWidget<UImage>();
			Thumb->SetBrush(FStyle::RoundedImage(Item->Thumbnail, FVector4(Radius, Radius, Radius, Radius)));
			ThumbBox->AddChild(Thumb);
		}
		else
		{
			UBorder* Placeholder = NewRoundedBorder(FStyle::CardInset(), Radius, FStyle::Border(0.08f), 1.f);
			Placeholder->SetHorizontalAlignment(HAlign_Center);
			Placeholder->SetVerticalAlignment(VAlign_Center);
			Placeholder->SetContent(NewIcon(TEXT("box"), bCompact ? 18.f : 15.f, FStyle::AccentA(0.7f)));
			ThumbBox->AddChild(Placeholder);
		}
		AddTo(Row, ThumbBox, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, bCompact ? 13.f : 11.f, 0.f));
		UVerticalBox* Texts = NewWidget<UVerticalBox>();
		AddTo(Texts, ClipWithEllipsis(NewText(Item->Name, bCompact ? 14.f : 11.f, FStyle::Text1(), TEXT("Bold"))), HAlign_Fill);
		// The second line is "by " plus the author, or the meta line when no author is known, so a
		// model without an author still has something under its name.
		AddTo(Texts, ClipWithEllipsis(NewText(Item->Author.IsEmpty() ? Item->MetaLine : VornicNewPortalLoc(TEXT("By"), TEXT("by ")) + Item->Author,
						 bCompact ? 11.f : 9.f, FStyle::Text6(), TEXT("Regular"))),
			HAlign_Fill);
		AddTo(Row, Texts, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
		if (bCurrent)
		{
			AddTo(Row, NewIcon(TEXT("check"), bCompact ? 18.f : 14.f, FStyle::Accent()), HAlign_Right, VAlign_Center);
		}
		// The compact sheet draws each row as a card and tints the current one. The popover rows
		// have no fill or outline of their own, so there the check mark alone shows the current
		// model.
		UBorder* Look = bCompact ? NewPaddedRoundedBorder(bCurrent ? FStyle::AccentA(0.1f) : FStyle::Surface(), 12.f,
			bCurrent ? FStyle::AccentA(0.5f) : FStyle::Border(0.07f), 1.f, FMargin(10.f))
								 : NewPaddedRoundedBorder(FLinearColor::Transparent, 10.f, FLinearColor::Transparent, 0.f, FMargin(8.f));
		Look->SetContent(Row);
		// Look lies over the button in the overlay, so it must let the pointer through; otherwise
		// it would take the clicks meant for the button beneath.
		Look->SetVisibility(ESlateVisibility::HitTestInvisible);
		UOverlay* Cell = NewWidget<UOverlay>();
		if (UVornicNewPortalTextButton* Target = MakeLobbyTextButton(FString(), EVornicNewPortalTextButtonVariant::Ghost, NAME_None, 0.f, 1, FMargin(0.f), 10.f, 0.f))
		{
			// The guid is copied into the handler because Item points into PickerModels, which may
			// have changed by the time the row is clicked.
			const FString Guid = Item->Guid;
			Target->OnClicked.AddWeakLambda(this, [this, Guid]() { PickModel(Guid); });
			AddTo(Cell, Target);
		}
		AddTo(Cell, Look);
		AddTo(PickerRowsBox, Cell, HAlign_Fill, VAlign_Fill, FMargin(0.f, 0.f, 0.f, bCompact ? 5.f : 0.f));
	}
}

// --- Audio devices ---

UWidget* UVornicNewPortalDesktopCollabLobby::BuildAudioMenuPanel()
{
	using FStyle = FVornicNewPortalStyle;
	// Unlike the picker, this menu keeps its rows while closed. They are built here once and again
	// by RebuildAudioMenu, so opening and closing just changes visibility.
	USizeBox* Size = NewWidget<USizeBox>(TEXT("CollabAudioMenu"));
	Size->SetWidthOverride(300.f);
	Size->SetMaxDesiredHeight(360.f);
	UBorder* Frame = NewPaddedRoundedBorder(FStyle::Surface(), 13.f, FStyle::Border(0.12f), 1.f, FMargin(8.f));
	UScrollBox* Scroll = NewScrollBox(Orient_Vertical);
	AudioMenuBox = NewWidget<UVerticalBox>(TEXT("CollabAudioRows"));
	AddTo(Scroll, AudioMenuBox);
	Frame->SetContent(Scroll);
	Size->AddChild(Frame);
	AudioMenuPanel = Size;
	// Has to come after AudioMenuBox is created, since RebuildAudioMenu returns at once without
	// it.
	RebuildAudioMenu();
	return Size;
}

void UVornicNewPortalDesktopCollabLobby::ToggleAudioMenu()
{
	bAudioMenuOpen = !bAudioMenuOpen;
	if (AudioMenuPanel)
	{
		AudioMenuPanel->SetVisibility(bAudioMenuOpen ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
	}
}

void UVornicNewPortalDesktopCollabLobby::CloseAudioMenu()
{
	bAudioMenuOpen = false;
	if (AudioMenuPanel)
	{
		AudioMenuPanel->SetVisibility(ESlateVisibility::Collapsed);
	}
}

// The event name is all that tells a microphone from a speaker, so bInput must match the list the
// id came from. Choosing "out-2" among the outputs raises "Collab.AudioOutput" with "out-2".
void UVornicNewPortalDesktopCollabLobby::ChooseAudioDevice(bool bInput, const FString& DeviceId)
{
	// The menu stays open; the marks move when the controller pushes the lists again.
	Raise(bInput ? TEXT("Collab.AudioInput") : TEXT("Collab.AudioOutput"), DeviceId);
}

// Redraws both sections from InputDevices and OutputDevices, with no comparison against what is
// already there. It does not touch the open flag or the panel's visibility, so it can run while
// the menu is showing.
void UVornicNewPortalDesktopCollabLobby::RebuildAudioMenu()
{
	using FStyle = FVornicNewPortalStyle;
	if (!AudioMenuBox)
	{
		return;
	}
	AudioMenuBox->ClearChildren();
	// Appends one titled section to AudioMenuBox, so the order of the two calls below is the order
	// on screen.
	auto Section = [this](bool bInput, const FString& Title, const TCHAR* Glyph, const TArray<FVornicNewPortalAudioDevice>& Devices)
	{
		UHorizontalBox* Header = NewWidget<UHorizontalBox>();
		AddTo(Header, NewIcon(Glyph, 11.f, FStyle::Text7()), HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 6.f, 0.f));
		AddTo(Header, NewText(Title, 9.f, FStyle::Text7(), TEXT("Black")), HAlign_Left, VAlign_Center);
		AddTo(AudioMenuBox, Header, HAlign_Fill, VAlign_Fill, FMargin(8.f, 4.f, 8.f, 6.f));
		if (Devices.Num() == 0)
		{
			AddTo(AudioMenuBox, NewText(VornicNewPortalLoc(TEXT("NoDevices"), TEXT("No devices")), 10.f, FStyle::Text6(), TEXT("Regular")), HAlign_Left,
				VAlign_Fill, FMargin(11.f, 4.f));
			// Leaves this section alone, not the whole rebuild: with no microphones the rule and
			// the output list still follow.
			return;
		}
		for (const FVornicNewPortalAudioDevice& Device : Devices)
		{
			UOverlay* Cell = NewWidget<UOverlay>();
			if (UVornicNewPortalTextButton* Target = MakeLobbyTextButton(FString(), EVornicNewPortalTextButtonVariant::Ghost, NAME_None, 0.f, 1, FMargin(0.f), 8.f, 0.f))
			{
				// Copied for the click handler, because Device refers to an array element that may
				// be gone when the click comes.
				const FString Id = Device.Id;
				Target->OnClicked.AddWeakLambda(this, [this, bInput, Id]() { ChooseAudioDevice(bInput, Id); });
				AddTo(Cell, Target);
			}
			UBorder* Look = NewPaddedRoundedBorder(FLinearColor::Transparent, 8.f, FLinearColor::Transparent, 0.f, FMargin(11.f, 9.f));
			UHorizontalBox* Row = NewWidget<UHorizontalBox>();
			AddTo(Row, ClipWithEllipsis(NewText(Device.Name, 11.f, Device.bSelected ? FStyle::Text1() : FStyle::Text4(), TEXT("Regular"))), HAlign_Fill, VAlign_Center,
				FMargin(0.f, 0.f, 8.f, 0.f), 1.f);
			// The mark's box is 14 wide whether or not it holds a check, so device names get the
			// same width in each row and do not shift when the selection moves.
			USizeBox* MarkBox = NewWidget<USizeBox>();
			MarkBox->SetWidthOverride(14.f);
			if (Device.bSelected)
			{
				MarkBox->AddChild(NewIcon(TEXT("check"), 13.f, FStyle::Accent()));
			}
			AddTo(Row, MarkBox, HAlign_Right, VAlign_Center);
			Look->SetContent(Row);
			Look->SetVisibility(ESlateVisibility::HitTestInvisible);
			AddTo(Cell, Look);
			AddTo(AudioMenuBox, Cell);
		}
	};
	Section(true, VornicNewPortalLoc(TEXT("Input"), TEXT("INPUT")), TEXT("mic"), InputDevices);
	AddTo(AudioMenuBox, MakeLobbyRule(false), HAlign_Fill, VAlign_Fill, FMargin(4.f, 6.f));
	Section(false, VornicNewPortalLoc(TEXT("Output"), TEXT("OUTPUT")), TEXT("volume-2"), OutputDevices);
}

// --- Languages ---

void UVornicNewPortalDesktopCollabLobby::RebuildLanguages()
{
	using FStyle = FVornicNewPortalStyle;
	// Draws the whole language part again: hidden when there is nothing to show, a single notice
	// while loading, otherwise one section per list that has entries. The open menu is redrawn
	// too, since OpenLanguageMenu is not changed here.
	if (!LanguagesBox)
	{
		return;
	}
	LanguagesBox->ClearChildren();
	// These pointed at widgets that were just removed. They stay null unless AddLanguageSection
	// builds an open list again, which keeps RebuildLanguageOptions from filling a box that is no
	// longer on screen.
	LanguageListPanel = nullptr;
	LanguageListButton = nullptr;
	LanguageOptionsBox = nullptr;
	LanguageSearchBox = nullptr;
	ListedLanguageIds.Reset();
	// Loading is tested first, so empty lists hide the section only once the languages are no
	// longer being read.
	if (!bLanguagesLoading && WrittenLanguages.Num() == 0 && VoiceLanguages.Num() == 0)
	{
		LanguagesBox->SetVisibility(ESlateVisibility::Collapsed);
		return;
	}
	// The box itself ignores the pointer but its children do not, so the field buttons inside
	// still work.
	LanguagesBox->SetVisibility(ESlateVisibility::SelfHitTestInvisible);
	if (bLanguagesLoading)
	{
		UHorizontalBox* Row = NewWidget<UHorizontalBox>();
		AddTo(Row, NewIcon(TEXT("globe"), 13.f, FStyle::Text6()), HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 7.f, 0.f));
		AddTo(Row, NewText(VornicNewPortalLoc(TEXT("ReadingModelLanguages"), TEXT("Reading the model's languages...")), 11.f, FStyle::Text6()), HAlign_Left,
			VAlign_Center);
		AddTo(LanguagesBox, Row, HAlign_Fill, VAlign_Fill, FMargin(0.f, 10.f, 0.f, 0.f));
		return;
	}
	if (WrittenLanguages.Num() > 0)
	{
		// The first argument is the menu number used throughout: 1 for written, 2 for voice, and 0
		// in OpenLanguageMenu for none open.
		AddLanguageSection(1, VornicNewPortalLoc(TEXT("WrittenLanguage"), TEXT("Written Language")), TEXT("table-properties"), WrittenLanguages,
			SelectedWrittenLanguage);
	}
	if (VoiceLanguages.Num() > 0)
	{
		AddLanguageSection(2, VornicNewPortalLoc(TEXT("VoiceCommandLanguage"), TEXT("Voice Command Language")), TEXT("mic"), VoiceLanguages,
			SelectedVoiceLanguage);
	}
}

// Adds a title and a field showing the current choice. The host gets a clickable field and, when
// this menu is the open one, the search box and options below it. Other participants get the field
// alone.
void UVornicNewPortalDesktopCollabLobby::AddLanguageSection(int32 Menu, const FString& Title, const FName& Glyph,
	const TArray<FVornicNewPortalLanguageOption>& Options, const FString& Selected)
{
	using FStyle = FVornicNewPortalStyle;
	const bool bIsOpen = OpenLanguageMenu == Menu;
	UHorizontalBox* Header = NewWidget<UHorizontalBox>();
	AddTo(Header, NewIcon(Glyph, 12.f, FStyle::Text6()), HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 6.f, 0.f));
	AddTo(Header, NewText(Title, 10.f, FStyle::Text6(), TEXT("Bold")), HAlign_Left, VAlign_Center);
	AddTo(LanguagesBox, Header, HAlign_Fill, VAlign_Fill, FMargin(0.f, 10.f, 0.f, 5.f));

	UBorder* Field = NewPaddedRoundedBorder(FStyle::Surface(), 9.f, bIsOpen ? FStyle::AccentA(0.5f) : FStyle::Border(0.08f), 1.f, FMargin(11.f, 8.f),
		Menu == 1 ? TEXT("CollabWrittenField") : TEXT("CollabVoiceField"));
	UHorizontalBox* FieldRow = NewWidget<UHorizontalBox>();
	// The label is looked up instead of showing the id, so a selected id that is missing from
	// Options shows the placeholder just as an unset one does.
	const FString Label = LanguageLabel(Options, Selected);
	if (!Label.IsEmpty())
	{
		AddTo(FieldRow, NewText(Label, 12.f, FStyle::Text1(), TEXT("Bold")), HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	}
	else
	{
		const FString Placeholder = bIsHost ? VornicNewPortalLoc(TEXT("SelectALanguage"), TEXT("Select a language"))
											: VornicNewPortalLoc(TEXT("WaitingForTheHost"), TEXT("Waiting for the host"));
		AddTo(FieldRow, NewText(Placeholder, 12.f, FStyle::Text6(), TEXT("Regular")), HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	}
	if (bIsHost)
	{
		AddTo(FieldRow, NewIcon(bIsOpen ? TEXT("chevron-up") : TEXT("chevron-down"), 14.f, FStyle::Text6()), HAlign_Right, VAlign_Center,
			FMargin(8.f, 0.f, 0.f, 0.f));
	}
	Field->SetContent(FieldRow);
	Field->SetVisibility(ESlateVisibility::HitTestInvisible);
	if (!bIsHost)
	{
		// Without a button or an overlay around it the field is purely a display, and returning
		// here keeps the option list out of reach for anyone but the host.
		AddTo(LanguagesBox, Field);
		return;
	}
	UOverlay* Cell = NewWidget<UOverlay>();
	if (UVornicNewPortalTextButton* Target = MakeLobbyTextButton(FString(), EVornicNewPortalTextButtonVariant::Ghost, NAME_None, 0.f, 1, FMargin(0.f), 9.f, 0.f))
	{
		Target->OnClicked.AddWeakLambda(this, [this, Menu]() { ToggleLanguageMenu(Menu); });
		AddTo(Cell, Target);
		if (bIsOpen)
		{
			// Kept for the open section alone, as LanguageListPanel is below, so the two always
			// belong to the same menu.
			LanguageListButton = Target;
		}
	}
	AddTo(Cell, Field);
	AddTo(LanguagesBox, Cell);
	if (!bIsOpen)
	{
		return;
	}

	UBorder* Panel = NewPaddedRoundedBorder(FStyle::Surface2(), 11.f, FStyle::Border(0.12f), 1.f, FMargin(6.f), TEXT("CollabLanguageList"));
	UVerticalBox* Column = NewWidget<UVerticalBox>();
	UBorder* Search = NewPaddedRoundedBorder(FStyle::Surface(), 8.f, FStyle::Border(0.08f), 1.f, FMargin(9.f, 6.f));
	UHorizontalBox* SearchRow = NewWidget<UHorizontalBox>();
	AddTo(SearchRow, NewIcon(TEXT("search"), 13.f, FStyle::Text6()), HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 8.f, 0.f));
	LanguageSearchBox = NewWidget<UEditableTextBox>(TEXT("CollabLanguageSearch"));
	LanguageSearchBox->SetHintText(FText::FromString(VornicNewPortalLoc(TEXT("SearchLanguages"), TEXT("Search languages"))));
	// The box is created anew on each RebuildLanguages, so the typed text is put back from
	// LanguageSearch. The change handler is bound further down, after this, so restoring the text
	// cannot trigger it.
	LanguageSearchBox->SetText(FText::FromString(LanguageSearch));
	StyleLobbyInput(LanguageSearchBox, 12.f);
	LanguageSearchBox->OnTextChanged.AddDynamic(this, &UVornicNewPortalDesktopCollabLobby::HandleLanguageSearchChanged);
	AddTo(SearchRow, LanguageSearchBox, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	Search->SetContent(SearchRow);
	AddTo(Column, Search, HAlign_Fill, VAlign_Fill, FMargin(0.f, 0.f, 0.f, 6.f));
	USizeBox* ListSize = NewWidget<USizeBox>();
	// The cap applies to the options and not to the search box, which sits outside this size box
	// and stays visible while the list scrolls.
	ListSize->SetMaxDesiredHeight(bCompactOverlays ? 170.f : 190.f);
	UScrollBox* Scroll = NewScrollBox(Orient_Vertical);
	LanguageOptionsBox = NewWidget<UVerticalBox>(TEXT("CollabLanguageOptions"));
	AddTo(Scroll, LanguageOptionsBox);
	ListSize->AddChild(Scroll);
	AddTo(Column, ListSize);
	Panel->SetContent(Column);
	LanguageListPanel = Panel;
	AddTo(LanguagesBox, Panel, HAlign_Fill, VAlign_Fill, FMargin(0.f, 5.f, 0.f, 0.f));
	// Comes last because it fills the LanguageOptionsBox created just above.
	RebuildLanguageOptions();
}

void UVornicNewPortalDesktopCollabLobby::RebuildLanguageOptions()
{
	using FStyle = FVornicNewPortalStyle;
	// Fills the open list and nothing else. It is separate from RebuildLanguages so that typing
	// replaces the options but leaves the search box, and with it the keyboard focus, alone.
	if (!LanguageOptionsBox || OpenLanguageMenu == 0)
	{
		return;
	}
	LanguageOptionsBox->ClearChildren();
	ListedLanguageIds.Reset();
	const TArray<FVornicNewPortalLanguageOption>& Options = OpenLanguageMenu == 1 ? WrittenLanguages : VoiceLanguages;
	const FString& Selected = OpenLanguageMenu == 1 ? SelectedWrittenLanguage : SelectedVoiceLanguage;
	const FString Query = LanguageSearch.TrimStartAndEnd();
	// Copied so each handler carries the menu its row was built for, whatever OpenLanguageMenu
	// holds at the time of the click.
	const int32 Menu = OpenLanguageMenu;
	for (const FVornicNewPortalLanguageOption& Option : Options)
	{
		// An option stays if either its label or its code contains the query. Typing "en" keeps
		// "English" for its code and label, and "French" as well, since those letters are in its
		// name; "de" finds "German" through "de-DE".
		if (!Query.IsEmpty() && !Option.Label.Contains(Query, ESearchCase::IgnoreCase) && !Option.Code.Contains(Query, ESearchCase::IgnoreCase))
		{
			continue;
		}
		ListedLanguageIds.Add(Option.Code);
		// With nothing selected no row is marked, not even one whose own code is empty.
		const bool bSelected = !Selected.IsEmpty() && Option.Code.Equals(Selected, ESearchCase::IgnoreCase);
		UOverlay* Cell = NewWidget<UOverlay>();
		if (UVornicNewPortalTextButton* Target = MakeLobbyTextButton(FString(), EVornicNewPortalTextButtonVariant::Ghost, NAME_None, 0.f, 1, FMargin(0.f), 8.f, 0.f))
		{
			const FString Id = Option.Code;
			Target->OnClicked.AddWeakLambda(this, [this, Menu, Id]() { ChooseLanguage(Menu, Id); });
			AddTo(Cell, Target);
		}
		UBorder* Look = NewPaddedRoundedBorder(bSelected ? FStyle::AccentA(0.1f) : FLinearColor::Transparent, 8.f, FLinearColor::Transparent, 0.f,
			FMargin(9.f, 7.f));
		UHorizontalBox* Row = NewWidget<UHorizontalBox>();
		AddTo(Row, ClipWithEllipsis(NewText(Option.Label, 12.f, bSelected ? FStyle::Accent() : FStyle::Text1(), bSelected ? TEXT("Bold") : TEXT("Regular"))), HAlign_Fill,
			VAlign_Center, FMargin(0.f), 1.f);
		AddTo(Row, NewMonoText(Option.Code, 10.f, FStyle::Text7()), HAlign_Right, VAlign_Center, FMargin(8.f, 0.f, 0.f, 0.f));
		if (bSelected)
		{
			AddTo(Row, NewIcon(TEXT("check"), 14.f, FStyle::Accent()), HAlign_Right, VAlign_Center, FMargin(8.f, 0.f, 0.f, 0.f));
		}
		Look->SetContent(Row);
		Look->SetVisibility(ESlateVisibility::HitTestInvisible);
		AddTo(Cell, Look);
		AddTo(LanguageOptionsBox, Cell);
	}
	if (ListedLanguageIds.Num() == 0)
	{
		AddTo(LanguageOptionsBox, NewText(VornicNewPortalLoc(TEXT("NoLanguagesMatch"), TEXT("No languages match")), 11.f, FStyle::Text6()), HAlign_Left,
			VAlign_Fill, FMargin(0.f, 8.f));
	}
}

// Refreshes the options only; a full RebuildLanguages would replace the very box being typed in.
void UVornicNewPortalDesktopCollabLobby::HandleLanguageSearchChanged(const FText& Text)
{
	LanguageSearch = Text.ToString();
	RebuildLanguageOptions();
}

// Ignored for anyone but the host and for numbers other than 1 and 2. One menu can be open at a
// time: with 1 open, toggling 2 switches to 2, and toggling 2 again gives 0. The search text is
// cleared so one list's filter does not carry over to the other.
void UVornicNewPortalDesktopCollabLobby::ToggleLanguageMenu(int32 Menu)
{
	if (!bIsHost || (Menu != 1 && Menu != 2))
	{
		return;
	}
	OpenLanguageMenu = OpenLanguageMenu == Menu ? 0 : Menu;
	LanguageSearch.Reset();
	RebuildLanguages();
}

void UVornicNewPortalDesktopCollabLobby::CloseLanguageMenu()
{
	OpenLanguageMenu = 0;
	LanguageSearch.Reset();
	RebuildLanguages();
}

// Stores the choice locally before redrawing, so the field shows the new label at once. A number
// other than 1 or 2 changes nothing and raises nothing.
void UVornicNewPortalDesktopCollabLobby::ChooseLanguage(int32 Menu, const FString& Id)
{
	if (Menu == 1)
	{
		SelectedWrittenLanguage = Id;
	}
	else if (Menu == 2)
	{
		SelectedVoiceLanguage = Id;
	}
	else
	{
		return;
	}
	OpenLanguageMenu = 0;
	LanguageSearch.Reset();
	RebuildLanguages();
	// Runs after the selection is stored, so the button is refreshed against the new language. The
	// event follows last, when the menu is closed and the lobby is up to date.
	RefreshStartButton();
	Raise(Menu == 1 ? TEXT("Collab.LangWritten") : TEXT("Collab.LangVoice"), Id);
}
