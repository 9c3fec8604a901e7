/*
 * Builds and runs the settings pages for name/value lists (enterprise keys, device attributes) and
 * for pairing devices by a four-digit code. For the lists, a Set method copies the incoming data
 * into a member and rebuilds the row widgets, while a committed edit or a removal makes an Apply
 * method read the widgets back and broadcast the whole list. Parallel arrays tie a row together:
 * the same index means the same row in each. Pairing actions go out through ChangeSetting, and the
 * device list is redrawn from PairedDevices. Data set before a page is built is kept and drawn
 * when its Build method runs.
 */
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopSettings.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/EditableTextBox.h"
#include "Components/HorizontalBox.h"
#include "Components/Overlay.h"
#include "Components/SizeBox.h"
#include "Components/Spacer.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalClickProxy.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "Styling/SlateTypes.h"
#include "Types/SlateEnums.h"
#include "VornicNewPortalButtonLooks.h"
#include "Widgets/SWidget.h"
#include "VornicNewPortalDesktopSettingsShared.h"

// ---- Enterprise keys and device attributes ----

UWidget* UVornicNewPortalDesktopSettings::NewRowFrame(UHorizontalBox*& OutRow)
{
	using namespace VornicSettingsWindowShared;
	OutRow = NewWidget<UHorizontalBox>();
	UBorder* Frame = NewPaddedRoundedBorder(FVornicNewPortalStyle::Bg(), 11.f, FVornicNewPortalStyle::Border(0.07f), 1.f, FMargin(10.f, 9.f, 10.f, 9.f));
	// OutRow can be set even when the frame could not be made, so callers test the returned frame
	// and not the row. They fill OutRow with the row's widgets and add the frame to the page.
	if (!Frame || !OutRow)
	{
		return nullptr;
	}
	Frame->SetContent(OutRow);
	return Frame;
}

// Adds the button to Row itself and returns nothing, so a caller that wants a margin around it has
// to pass a wrapper box as Row.
void UVornicNewPortalDesktopSettings::NewRemoveButton(UHorizontalBox* Row, TFunction<void()> OnRemove, const FName& Glyph, float GlyphSize)
{
	UVornicNewPortalIconButton* Remove = CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass(), FName(*UniqueName()));
	if (Remove)
	{
		Remove->Configure(Glyph, EVornicNewPortalIconButtonVariant::Danger, 32.f, GlyphSize, VornicNewPortalLoc(TEXT("Remove"), TEXT("Remove")));
		// The weak binding ties the callback to this window: once the window is gone the click no
		// longer calls it. That is why the callbacks passed in can capture a plain this.
		Remove->OnClicked.AddWeakLambda(this, MoveTemp(OnRemove));
		AddTo(Row, Remove, HAlign_Left, VAlign_Center);
	}
}

// Unlike the key and attribute rows, this row is entered in no tracking array, so its frame is all
// that the remove callback needs to find.
void UVornicNewPortalDesktopSettings::AddKeyValueRow(UVerticalBox* Box, const FString& Prefix, const FString& Name, const FString& Value)
{
	using namespace VornicSettingsWindowShared;
	UHorizontalBox* Row = nullptr;
	UWidget* Frame = Box ? NewRowFrame(Row) : nullptr;
	if (!Frame)
	{
		return;
	}
	USizeBox* NameBox = NewWidget<USizeBox>();
	UEditableTextBox* NameField = NewField(FString(), Name);
	UEditableTextBox* ValueField = NewField(FString(), Value);
	if (NameBox && NameField && ValueField)
	{
		NameField->SetWidgetStyle(RowFieldStyle(FVornicNewPortalStyle::Text1()));
		ValueField->SetWidgetStyle(RowFieldStyle(FVornicNewPortalStyle::Text3()));
		NameBox->SetWidthOverride(130.f);
		NameBox->SetContent(WrapFieldForTouchScroll(NameField));
		AddTo(Row, NameBox, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 8.f, 0.f));
		AddTo(Row, ValueField, HAlign_Fill, VAlign_Center, FMargin(0.f, 0.f, 8.f, 0.f), 1.f);
	}
	// The callback lives in a button inside the frame it removes, so it holds the frame weakly and
	// tests it at click time.
	TWeakObjectPtr<UWidget> WeakFrame(Frame);
	// The prefix names the group of settings: a Prefix of "Demo" gives the action "Demo.Remove".
	const FString Action = Prefix + TEXT(".Remove");
	NewRemoveButton(Row, [this, WeakFrame, Action]()
	{
		if (UWidget* Alive = WeakFrame.Get())
		{
			Alive->RemoveFromParent();
		}
		ChangeSetting(Action, FString());
	});
	AddTo(Box, Frame, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 8.f));
}

// Adds one row, and enters it in the four parallel arrays only after its widgets exist, so a
// failed creation leaves the arrays in step with each other.
void UVornicNewPortalDesktopSettings::AddEnterpriseKeyRow(const FVornicNewPortalKeyValue& Record)
{
	using namespace VornicSettingsWindowShared;
	UHorizontalBox* Row = nullptr;
	UWidget* Frame = KeysRowsBox ? NewRowFrame(Row) : nullptr;
	// Each creation depends on the one before it, so a valid SecretField proves that the frame,
	// name box and name field are valid too. The single check below covers them all.
	USizeBox* NameBox = Frame ? NewWidget<USizeBox>() : nullptr;
	UEditableTextBox* NameField = NameBox ? NewField(VornicNewPortalLoc(TEXT("KeyName"), TEXT("Key name")), Record.Key) : nullptr;
	UEditableTextBox* SecretField = NameField ? NewField(VornicNewPortalLoc(TEXT("Secret"), TEXT("Secret")), Record.Value) : nullptr;
	if (!SecretField)
	{
		return;
	}
	// This masks only what is drawn. GetText still returns the real characters, which
	// ApplyEnterpriseKeys reads.
	SecretField->SetIsPassword(true);
	NameField->SetWidgetStyle(RowFieldStyle(FVornicNewPortalStyle::Text1()));
	SecretField->SetWidgetStyle(RowFieldStyle(FVornicNewPortalStyle::Text3()));
	NameBox->SetWidthOverride(150.f);
	NameBox->SetContent(WrapFieldForTouchScroll(NameField));
	AddTo(Row, NameBox, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 8.f, 0.f));
	AddTo(Row, SecretField, HAlign_Fill, VAlign_Center, FMargin(0.f, 0.f, 8.f, 0.f), 1.f);
	// Both fields of every key row share one handler. It is not told which row changed, so it goes
	// over all rows.
	NameField->OnTextCommitted.AddDynamic(this, &UVornicNewPortalDesktopSettings::HandleEnterpriseKeyCommitted);
	SecretField->OnTextCommitted.AddDynamic(this, &UVornicNewPortalDesktopSettings::HandleEnterpriseKeyCommitted);
	TWeakObjectPtr<UWidget> WeakFrame(Frame);
	// The row's index is looked up at click time because earlier removals shift it. With rows A, B
	// and C, removing A moves C from index 2 to 1; a stored 2 would then lie past the end of the
	// arrays.
	NewRemoveButton(Row, [this, WeakFrame]()
	{
		UWidget* Alive = WeakFrame.Get();
		const int32 Index = Alive ? KeyRowFrames.IndexOfByKey(Alive) : INDEX_NONE;
		if (Index == INDEX_NONE)
		{
			return;
		}
		Alive->RemoveFromParent();
		// The same index has to leave every array, or each later row would pair its name with
		// another row's secret or id.
		KeyNameInputs.RemoveAt(Index);
		KeySecretInputs.RemoveAt(Index);
		KeyRowFrames.RemoveAt(Index);
		if (KeyRowIds.IsValidIndex(Index))
		{
			KeyRowIds.RemoveAt(Index);
		}
		// Runs last, so the broadcast list no longer holds the removed row. This path skips the
		// half-typed check in HandleEnterpriseKeyCommitted: a removal goes out at once, together
		// with whatever the other rows hold.
		ApplyEnterpriseKeys();
	});
	AddTo(KeysRowsBox, Frame, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 8.f));
	KeyNameInputs.Add(NameField);
	KeySecretInputs.Add(SecretField);
	KeyRowFrames.Add(Frame);
	KeyRowIds.Add(Record.Id);
}

// Takes over a list and redraws the rows from it. Rows with a nonzero id are drawn as the list has
// them, so text edited but not applied in such a row is replaced; only new rows are carried over.
// BuildEnterpriseKeysPage passes the member itself as List, which works because assigning a TArray
// to itself leaves it unchanged.
void UVornicNewPortalDesktopSettings::SetEnterpriseKeys(const TArray<FVornicNewPortalKeyValue>& List)
{
	using namespace VornicSettingsWindowShared;
	EnterpriseKeys = List;
	if (!KeysRowsBox)
	{
		return;
	}
	// Rows typed but not stored yet survive the refresh until the stored list holds them.
	TArray<FVornicNewPortalKeyValue> Typed;
	for (int32 Index = 0; Index < KeyRowFrames.Num(); ++Index)
	{
		// Id 0, or no id at all, marks a row that has not come from the stored list.
		const bool bNew = !KeyRowIds.IsValidIndex(Index) || KeyRowIds[Index] == 0;
		if (!bNew || !KeyNameInputs.IsValidIndex(Index) || !KeySecretInputs.IsValidIndex(Index) || !KeyNameInputs[Index] || !KeySecretInputs[Index])
		{
			continue;
		}
		const FString Name = Trimmed(KeyNameInputs[Index]);
		const FString Secret = Trimmed(KeySecretInputs[Index]);
		const bool bStored = List.ContainsByPredicate([&](const FVornicNewPortalKeyValue& Entry)
		{
			return Entry.Key.Equals(Name, ESearchCase::IgnoreCase) && Entry.Value.Equals(Secret, ESearchCase::IgnoreCase);
		});
		// Blank new rows are dropped here, and so are rows the list now holds, which would
		// otherwise show twice. Say the user typed "Lab" with a secret: a list without that pair
		// keeps the row as typed, and a list with it draws the stored entry alone.
		if ((!Name.IsEmpty() || !Secret.IsEmpty()) && !bStored)
		{
			Typed.Add(FVornicNewPortalKeyValue{0, Name, Secret});
		}
	}
	// The typed text has been copied out by now. Clearing any earlier would lose it, since these
	// widgets are the only place it was kept.
	KeysRowsBox->ClearChildren();
	KeyNameInputs.Reset();
	KeySecretInputs.Reset();
	KeyRowFrames.Reset();
	KeyRowIds.Reset();
	for (const FVornicNewPortalKeyValue& Entry : List)
	{
		AddEnterpriseKeyRow(Entry);
	}
	// Typed rows go in after the stored ones, so they end up at the bottom with id 0 and are still
	// treated as new on the next refresh.
	for (const FVornicNewPortalKeyValue& Entry : Typed)
	{
		AddEnterpriseKeyRow(Entry);
	}
}

// Applies the keys on Enter or on loss of focus, unless some new row is half typed. Moving from
// the name field to the secret field also commits the name, which is why an incomplete pair has to
// be expected here.
void UVornicNewPortalDesktopSettings::HandleEnterpriseKeyCommitted(const FText& /*Text*/, ETextCommit::Type CommitType)
{
	using namespace VornicSettingsWindowShared;
	if (!IsEnterOrFocusLoss(CommitType))
	{
		return;
	}
	for (int32 Index = 0; Index < KeyRowFrames.Num(); ++Index)
	{
		const bool bNew = !KeyRowIds.IsValidIndex(Index) || KeyRowIds[Index] == 0;
		if (!bNew || !KeyNameInputs.IsValidIndex(Index) || !KeySecretInputs.IsValidIndex(Index) || !KeyNameInputs[Index] || !KeySecretInputs[Index])
		{
			continue;
		}
		// A new key with only one of its two fields typed waits for the other.
		if (Trimmed(KeyNameInputs[Index]).IsEmpty() != Trimmed(KeySecretInputs[Index]).IsEmpty())
		{
			// Returns instead of going on to the next row, so one half-typed new row holds back
			// the broadcast for all rows. A row with a name and no secret compares false with true
			// and stops here; a row with both empty compares equal and passes, and
			// ApplyEnterpriseKeys then leaves it out.
			return;
		}
	}
	ApplyEnterpriseKeys();
}

// Reads every row back from its widgets and broadcasts the full list, not just the change.
// Listeners see a removed key by its absence.
void UVornicNewPortalDesktopSettings::ApplyEnterpriseKeys()
{
	using namespace VornicSettingsWindowShared;
	TArray<FVornicNewPortalKeyValue> Rows;
	for (int32 Index = 0; Index < KeyRowFrames.Num(); ++Index)
	{
		if (!KeyNameInputs.IsValidIndex(Index) || !KeySecretInputs.IsValidIndex(Index) || !KeyNameInputs[Index] || !KeySecretInputs[Index])
		{
			continue;
		}
		const int32 Id = KeyRowIds.IsValidIndex(Index) ? KeyRowIds[Index] : 0;
		FVornicNewPortalKeyValue Row{Id, Trimmed(KeyNameInputs[Index]), Trimmed(KeySecretInputs[Index])};
		// Only new rows are skipped when blank. A stored row whose two fields were both cleared
		// still goes out, with its id and empty texts.
		if (Id == 0 && Row.Key.IsEmpty() && Row.Value.IsEmpty())
		{
			continue;
		}
		Rows.Add(MoveTemp(Row));
	}
	OnEnterpriseKeysApplied.Broadcast(Rows);
}

// Works like AddEnterpriseKeyRow, but with three arrays: attributes keep no id, and the value is
// shown in plain text.
void UVornicNewPortalDesktopSettings::AddDeviceAttributeRow(const FVornicNewPortalKeyValue& Record)
{
	using namespace VornicSettingsWindowShared;
	UHorizontalBox* Row = nullptr;
	UWidget* Frame = AttributesRowsBox ? NewRowFrame(Row) : nullptr;
	USizeBox* NameBox = Frame ? NewWidget<USizeBox>() : nullptr;
	UEditableTextBox* NameField = NameBox ? NewField(VornicNewPortalLoc(TEXT("AttributeName"), TEXT("Attribute name")), Record.Key) : nullptr;
	UEditableTextBox* ValueField = NameField ? NewField(VornicNewPortalLoc(TEXT("Value"), TEXT("Value")), Record.Value) : nullptr;
	if (!ValueField)
	{
		return;
	}
	NameField->SetWidgetStyle(RowFieldStyle(FVornicNewPortalStyle::Text1()));
	ValueField->SetWidgetStyle(RowFieldStyle(FVornicNewPortalStyle::Text3()));
	NameBox->SetWidthOverride(150.f);
	NameBox->SetContent(WrapFieldForTouchScroll(NameField));
	AddTo(Row, NameBox, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 8.f, 0.f));
	AddTo(Row, ValueField, HAlign_Fill, VAlign_Center, FMargin(0.f, 0.f, 8.f, 0.f), 1.f);
	NameField->OnTextCommitted.AddDynamic(this, &UVornicNewPortalDesktopSettings::HandleDeviceAttributeCommitted);
	ValueField->OnTextCommitted.AddDynamic(this, &UVornicNewPortalDesktopSettings::HandleDeviceAttributeCommitted);
	TWeakObjectPtr<UWidget> WeakFrame(Frame);
	NewRemoveButton(Row, [this, WeakFrame]()
	{
		UWidget* Alive = WeakFrame.Get();
		// Found by frame and not by a captured index, since removing another row shifts the
		// positions.
		const int32 Index = Alive ? AttrRowFrames.IndexOfByKey(Alive) : INDEX_NONE;
		if (Index == INDEX_NONE)
		{
			return;
		}
		Alive->RemoveFromParent();
		AttrNameInputs.RemoveAt(Index);
		AttrValueInputs.RemoveAt(Index);
		AttrRowFrames.RemoveAt(Index);
		// Needs the arrays to be free of the removed row first, as the list it broadcasts is read
		// from them.
		ApplyDeviceAttributes();
	});
	AddTo(AttributesRowsBox, Frame, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 8.f));
	AttrNameInputs.Add(NameField);
	AttrValueInputs.Add(ValueField);
	AttrRowFrames.Add(Frame);
}

// Replaces all rows with the given list. Nothing is carried over from the old widgets, so a row
// that was added but is not in the list disappears.
void UVornicNewPortalDesktopSettings::SetDeviceAttributes(const TArray<FVornicNewPortalKeyValue>& List)
{
	DeviceAttributeList = List;
	if (!AttributesRowsBox)
	{
		return;
	}
	AttributesRowsBox->ClearChildren();
	AttrNameInputs.Reset();
	AttrValueInputs.Reset();
	AttrRowFrames.Reset();
	for (const FVornicNewPortalKeyValue& Entry : List)
	{
		AddDeviceAttributeRow(Entry);
	}
}

// Has no half-typed check as the keys do: a row without a name is simply left out by
// ApplyDeviceAttributes, and a name without a value is valid.
void UVornicNewPortalDesktopSettings::HandleDeviceAttributeCommitted(const FText& /*Text*/, ETextCommit::Type CommitType)
{
	if (VornicSettingsWindowShared::IsEnterOrFocusLoss(CommitType))
	{
		ApplyDeviceAttributes();
	}
}

void UVornicNewPortalDesktopSettings::ApplyDeviceAttributes()
{
	using namespace VornicSettingsWindowShared;
	TArray<FVornicNewPortalKeyValue> Rows;
	for (int32 Index = 0; Index < AttrRowFrames.Num(); ++Index)
	{
		if (!AttrNameInputs.IsValidIndex(Index) || !AttrValueInputs.IsValidIndex(Index) || !AttrNameInputs[Index] || !AttrValueInputs[Index])
		{
			continue;
		}
		const FString Name = Trimmed(AttrNameInputs[Index]);
		// The name alone decides whether a row counts. Name "Room" with an empty value is sent; an
		// empty name with the value "12" is not. Clearing the name of an existing row therefore
		// takes that attribute out of the broadcast list, while the row itself stays on screen.
		if (!Name.IsEmpty())
		{
			Rows.Add(FVornicNewPortalKeyValue{0, Name, Trimmed(AttrValueInputs[Index])});
		}
	}
	OnDeviceAttributesApplied.Broadcast(Rows);
}

// A page section: a header row (a title or a note, then its Add button) above the box of rows.
UVerticalBox* UVornicNewPortalDesktopSettings::AddRowsSection(UVerticalBox* Page, const FString& Title, bool bNote, const TCHAR* BoxName, const FString& AddText,
	TFunction<void()> OnAdd)
{
	// A null Page gives a null result, which the Set and Add row methods accept by checking their
	// rows box.
	UHorizontalBox* Header = Page ? NewWidget<UHorizontalBox>() : nullptr;
	if (!Header)
	{
		return nullptr;
	}
	UTextBlock* Caption = bNote ? NewText(Title, 11.f, FVornicNewPortalStyle::Text6()) : NewText(Title, 13.f, FVornicNewPortalStyle::Text1(), TEXT("Bold"));
	// The caption takes all the spare width (weight 1), which pushes the Add button to the far
	// edge.
	AddTo(Header, Caption, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	if (UVornicNewPortalTextButton* Add = NewLookButton(AddText, EVornicNewPortalTextButtonVariant::AccentOutline, 12, FMargin(14.f, 7.f), MoveTemp(OnAdd), TEXT("plus")))
	{
		AddTo(Header, Add, HAlign_Right, VAlign_Center);
	}
	AddTo(Page, Header, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 10.f));
	UVerticalBox* Box = NewWidget<UVerticalBox>(BoxName);
	AddTo(Page, Box, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 18.f));
	return Box;
}

// Needs no null check on Page: AddRowsSection then returns null, SetEnterpriseKeys stops after
// storing the list, and null is returned.
UWidget* UVornicNewPortalDesktopSettings::BuildEnterpriseKeysPage()
{
	UVerticalBox* Page = NewWidget<UVerticalBox>(TEXT("SettingsEnterpriseKeysPage"));
	// KeysRowsBox must be assigned before SetEnterpriseKeys runs, because that method draws
	// nothing without it. The Add callback reads the member at click time, so it adds to whichever
	// box is current.
	KeysRowsBox = AddRowsSection(Page, VornicNewPortalLoc(TEXT("EnterpriseKeys"), TEXT("Enterprise keys")), false, TEXT("SettingsKeysRows"),
		VornicNewPortalLoc(TEXT("AddKey"), TEXT("Add key")), [this]() { AddEnterpriseKeyRow(FVornicNewPortalKeyValue()); });
	SetEnterpriseKeys(EnterpriseKeys);
	return Page;
}

UWidget* UVornicNewPortalDesktopSettings::BuildDeviceAttributesPage()
{
	UVerticalBox* Page = NewWidget<UVerticalBox>(TEXT("SettingsDeviceAttributesPage"));
	if (!Page)
	{
		return nullptr;
	}
	AttributesRowsBox = AddRowsSection(Page, VornicNewPortalLoc(TEXT("CustomAttributesReportedByThisDevice"), TEXT("Custom attributes reported by this device")), true,
		TEXT("SettingsAttributeRows"), VornicNewPortalLoc(TEXT("AddAttribute"), TEXT("Add attribute")),
		[this]() { AddDeviceAttributeRow(FVornicNewPortalKeyValue()); });
	// The stored list (it starts empty; the preview adds sample rows of its own).
	SetDeviceAttributes(DeviceAttributeList);
	// The window has no category of its own for the enterprise keys: they follow the attributes.
	AddTo(Page, BuildEnterpriseKeysPage(), HAlign_Fill, VAlign_Top);
	return Page;
}

// ---- Pairing ----

void UVornicNewPortalDesktopSettings::HandlePin0Changed(const FText& Text) { HandlePinChanged(0, Text.ToString()); }
void UVornicNewPortalDesktopSettings::HandlePin1Changed(const FText& Text) { HandlePinChanged(1, Text.ToString()); }
void UVornicNewPortalDesktopSettings::HandlePin2Changed(const FText& Text) { HandlePinChanged(2, Text.ToString()); }
void UVornicNewPortalDesktopSettings::HandlePin3Changed(const FText& Text) { HandlePinChanged(3, Text.ToString()); }

// Reduces a box to one digit, moves on to the next box and refreshes the look. If a box holds "3"
// and 7 is typed after it, the text is "37", the scan from the end finds 7 and the box is reset to
// "7". Input without a decimal digit, such as "a", leaves the box empty and the focus where it is.
void UVornicNewPortalDesktopSettings::HandlePinChanged(int32 Index, const FString& Text)
{
	if (bSuppressPinEvents || !PinInputs.IsValidIndex(Index) || !PinInputs[Index])
	{
		return;
	}
	// Only the last decimal digit typed stays in the box.
	FString Digit;
	for (int32 Char = Text.Len() - 1; Char >= 0; --Char)
	{
		if (Text[Char] >= TEXT('0') && Text[Char] <= TEXT('9'))
		{
			Digit = FString::Chr(Text[Char]);
			break;
		}
	}
	if (Digit != Text)
	{
		// Writing the text back can raise the change event again. The flag makes that nested call
		// return at once, and the guard restores the flag's earlier value when the block ends.
		TGuardValue<bool> Guard(bSuppressPinEvents, true);
		PinInputs[Index]->SetText(FText::FromString(Digit));
	}
	// On the last box there is no Index + 1, so the focus stays there.
	if (!Digit.IsEmpty() && PinInputs.IsValidIndex(Index + 1) && PinInputs[Index + 1])
	{
		PinInputs[Index + 1]->SetKeyboardFocus();
	}
	// Typing a new code ends the previous confirmation. Text changed under the guard does not get
	// this far, so code that clears boxes itself decides what happens to this row.
	if (PairSuccessRow)
	{
		PairSuccessRow->SetVisibility(ESlateVisibility::Collapsed);
	}
	ApplyPinPlaceholders();
	UpdatePairButton();
}

// Runs when backspace is pressed in an empty box: it empties the box before and moves there. With
// 4 and 2 typed and the focus in the empty box 2, box 1 loses its 2 and takes the focus, and the 4
// stays. In box 0 nothing happens.
void UVornicNewPortalDesktopSettings::HandlePinStepBack(int32 Index)
{
	if (Index <= 0 || !PinInputs.IsValidIndex(Index - 1) || !PinInputs[Index - 1])
	{
		return;
	}
	{
		TGuardValue<bool> Guard(bSuppressPinEvents, true);
		PinInputs[Index - 1]->SetText(FText::GetEmpty());
	}
	PinInputs[Index - 1]->SetKeyboardFocus();
	// The guard above kept HandlePinChanged from doing this follow-up work, so it is repeated
	// here.
	if (PairSuccessRow)
	{
		PairSuccessRow->SetVisibility(ESlateVisibility::Collapsed);
	}
	ApplyPinPlaceholders();
	UpdatePairButton();
}

// Copies the digits from the boxes to the visible text blocks, which share their index. An empty
// box shows a faint "0" and a typed zero shows "0" at full strength, so only the opacity tells
// them apart. Call this after every change to a box, since the box draws its own text transparent.
void UVornicNewPortalDesktopSettings::ApplyPinPlaceholders()
{
	for (int32 Index = 0; Index < PinPlaceholders.Num(); ++Index)
	{
		UTextBlock* Placeholder = PinPlaceholders[Index];
		if (!Placeholder)
		{
			continue;
		}
		const FString Typed = PinInputs.IsValidIndex(Index) && PinInputs[Index] ? PinInputs[Index]->GetText().ToString() : FString();
		FLinearColor Colour = FVornicNewPortalStyle::Accent();
		if (Typed.IsEmpty())
		{
			// Scales the accent's own alpha: a value of 1 becomes 0.45.
			Colour.A *= 0.45f;
		}
		Placeholder->SetText(FText::FromString(Typed.IsEmpty() ? FString(TEXT("0")) : Typed));
		Placeholder->SetColorAndOpacity(FSlateColor(Colour));
	}
}

bool UVornicNewPortalDesktopSettings::IsPairReady() const
{
	// BuildPairingPage skips a cell whose widgets could not be made, so there can be fewer than
	// four. Without this check an empty array would pass the loop below and count as ready.
	if (PinInputs.Num() != 4)
	{
		return false;
	}
	for (const UEditableTextBox* Box : PinInputs)
	{
		if (!Box || Box->GetText().IsEmpty())
		{
			return false;
		}
	}
	return true;
}

// Changes only colours and style. The button is not disabled while digits are missing;
// HandlePairClicked ignores such a click instead.
void UVornicNewPortalDesktopSettings::UpdatePairButton()
{
	if (!PairButton)
	{
		return;
	}
	const bool bReady = IsPairReady();
	if (bReady)
	{
		PairButton->SetStyle(FVornicNewPortalStyle::PrimaryButtonStyle(FVornicNewPortalStyle::ControlRadius));
	}
	else
	{
		const FLinearColor Fill = FVornicNewPortalStyle::Surface4();
		PairButton->SetStyle(FVornicNewPortalStyle::ButtonStyle(Fill, Fill, Fill, FVornicNewPortalStyle::ControlRadius, FLinearColor::Transparent, FLinearColor::Transparent, 0.f));
	}
	const FLinearColor Ink = bReady ? FVornicNewPortalStyle::OnAccent() : FVornicNewPortalStyle::Text7();
	if (PairButtonLabel)
	{
		PairButtonLabel->SetColorAndOpacity(FSlateColor(Ink));
	}
	if (PairButtonIcon)
	{
		PairButtonIcon->SetTint(Ink);
	}
}

// Joins the boxes from left to right and sends the code as text, so leading zeros survive: 0, 0,
// 4, 2 gives "0042". One empty box cancels the click. The digits are not cleared here but in
// NotifyPairSucceeded.
void UVornicNewPortalDesktopSettings::HandlePairClicked()
{
	FString Digits;
	for (const UEditableTextBox* Box : PinInputs)
	{
		const FString Text = Box ? Box->GetText().ToString() : FString();
		if (Text.IsEmpty())
		{
			return;
		}
		Digits += Text;
	}
	// Covers the case of no boxes, where the loop above never runs.
	if (Digits.IsEmpty())
	{
		return;
	}
	ChangeSetting(TEXT("Pairing.Pair"), Digits);
	// A row left in rename mode stays on screen until the list comes back from the service.
	RenamingIndex = -1;
}

void UVornicNewPortalDesktopSettings::NotifyPairSucceeded()
{
	++PairSucceededCount;
	{
		// Keeps HandlePinChanged out while the boxes are emptied. The placeholders and the button
		// are refreshed once at the end instead of once per box.
		TGuardValue<bool> Guard(bSuppressPinEvents, true);
		for (UEditableTextBox* Box : PinInputs)
		{
			if (Box)
			{
				Box->SetText(FText::GetEmpty());
			}
		}
	}
	if (PairSuccessRow)
	{
		// HitTestInvisible shows the row but lets it take no pointer input. HandlePinChanged or
		// HandlePinStepBack collapses it again.
		PairSuccessRow->SetVisibility(ESlateVisibility::HitTestInvisible);
	}
	ApplyPinPlaceholders();
	UpdatePairButton();
}

void UVornicNewPortalDesktopSettings::SetPairedDevices(const TArray<FVornicNewPortalPairedDevice>& List)
{
	PairedDevices = List;
	// The index belonged to the old list and could point to another device in the new one, so a
	// rename in progress is dropped.
	RenamingIndex = -1;
	if (PairedListBox)
	{
		RebuildPairedList();
	}
}

void UVornicNewPortalDesktopSettings::BeginRename(int32 Index)
{
	if (PairedDevices.IsValidIndex(Index))
	{
		RenamingIndex = Index;
		RebuildPairedList();
	}
}

// Reports the removal and updates the local copy at once, without waiting for a new list.
void UVornicNewPortalDesktopSettings::RemovePairedDevice(int32 Index)
{
	if (!PairedDevices.IsValidIndex(Index))
	{
		return;
	}
	// The id has to be read before RemoveAt, which takes the entry out of the array.
	ChangeSetting(TEXT("Pairing.Remove"), PairedDevices[Index].DeviceId);
	PairedDevices.RemoveAt(Index);
	RenamingIndex = -1;
	// The row buttons hold the index they were built with. After a removal the later devices move
	// up by one, so the rows have to be rebuilt for their buttons to match.
	RebuildPairedList();
}

// Ends a rename on Enter or loss of focus. An empty or blank name keeps the old one and sends
// nothing.
void UVornicNewPortalDesktopSettings::HandlePairRenameCommitted(const FText& Text, ETextCommit::Type CommitType)
{
	if (!VornicSettingsWindowShared::IsEnterOrFocusLoss(CommitType) || RenamingIndex == -1)
	{
		return;
	}
	const FString NewName = Text.ToString().TrimStartAndEnd();
	if (PairedDevices.IsValidIndex(RenamingIndex) && !NewName.IsEmpty())
	{
		FVornicNewPortalPairedDevice& Device = PairedDevices[RenamingIndex];
		Device.Name = NewName;
		// Id and name travel in one string with a bar between them: id "d1" renamed to "Desk" is
		// sent as "d1|Desk".
		ChangeSetting(TEXT("Pairing.Rename"), FString::Printf(TEXT("%s|%s"), *Device.DeviceId, *NewName));
	}
	// Reset before the rebuild, because taking the field off screen can cause another commit for
	// loss of focus. The test for -1 at the top then ignores it, so a rename is not sent twice.
	RenamingIndex = -1;
	RebuildPairedList();
}

// Throws away all rows and draws them anew from PairedDevices and RenamingIndex. Whoever changes
// either of these calls it afterwards to bring the screen in line.
void UVornicNewPortalDesktopSettings::RebuildPairedList()
{
	using namespace VornicSettingsWindowShared;
	if (!PairedListBox)
	{
		return;
	}
	PairedListBox->ClearChildren();
	// The old field was a child of the rows just cleared, so the pointer must not outlive them.
	PairRenameInput = nullptr;
	if (PairedDevices.IsEmpty())
	{
		// The empty state: a faint outlined card with a phone and one line.
		UBorder* Card = NewPaddedRoundedBorder(FLinearColor::Transparent, 12.f, FVornicNewPortalStyle::Border(0.1f), 1.f, FMargin(20.f, 34.f),
			TEXT("SettingsPairedEmpty"));
		UVerticalBox* Column = NewWidget<UVerticalBox>();
		if (Card && Column)
		{
			AddTo(Column, NewIcon(TEXT("smartphone"), 26.f, FVornicNewPortalStyle::Text7()), HAlign_Center, VAlign_Top, FMargin(0.f, 0.f, 0.f, 10.f));
			AddTo(Column, NewText(VornicNewPortalLoc(TEXT("NoPairedDevicesYet"), TEXT("No paired devices yet")), 11.f, FVornicNewPortalStyle::Text6(), TEXT("Bold")),
				HAlign_Center, VAlign_Top);
			Card->SetContent(Column);
			AddTo(PairedListBox, Card, HAlign_Fill, VAlign_Top);
		}
		return;
	}
	for (int32 Index = 0; Index < PairedDevices.Num(); ++Index)
	{
		const FVornicNewPortalPairedDevice& Device = PairedDevices[Index];
		UBorder* Frame = NewPaddedRoundedBorder(FVornicNewPortalStyle::Surface(), 12.f, FVornicNewPortalStyle::Border(0.07f), 1.f, FMargin(12.f, 11.f));
		UHorizontalBox* Row = NewWidget<UHorizontalBox>();
		USizeBox* TileBox = NewWidget<USizeBox>();
		UBorder* Tile = NewRoundedBorder(FVornicNewPortalStyle::AccentA(0.12f), 11.f, FVornicNewPortalStyle::AccentA(0.28f), 1.f);
		if (!Frame || !Row || !TileBox || !Tile)
		{
			continue;
		}
		Frame->SetContent(Row);
		TileBox->SetWidthOverride(40.f);
		TileBox->SetHeightOverride(40.f);
		TileBox->SetContent(Tile);
		Tile->SetContent(NewIcon(Device.bIsHeadset ? FName(TEXT("rectangle-goggles")) : FName(TEXT("smartphone")), 18.f, FVornicNewPortalStyle::Accent()));
		Tile->SetHorizontalAlignment(HAlign_Center);
		Tile->SetVerticalAlignment(VAlign_Center);
		AddTo(Row, TileBox, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 12.f, 0.f));
		// At most one row matches, and it gets an edit field instead of its texts. With
		// RenamingIndex at -1 no row does.
		if (Index == RenamingIndex)
		{
			UBorder* Well = NewPaddedRoundedBorder(FVornicNewPortalStyle::Surface3(), 8.f, FVornicNewPortalStyle::AccentA(0.4f), 1.f, FMargin(9.f, 6.f));
			PairRenameInput = Well ? NewField(FString(), Device.Name, TEXT("SettingsPairRename")) : nullptr;
			if (PairRenameInput)
			{
				PairRenameInput->SetWidgetStyle(FVornicNewPortalStyle::FieldStyle(12.f, FVornicNewPortalStyle::Text1(), FVornicNewPortalStyle::Text1()));
				PairRenameInput->SetText(FText::FromString(Device.Name));
				PairRenameInput->OnTextCommitted.AddDynamic(this, &UVornicNewPortalDesktopSettings::HandlePairRenameCommitted);
				Well->SetContent(PairRenameInput);
				AddTo(Row, Well, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
			}
		}
		else if (UVerticalBox* Text = NewWidget<UVerticalBox>())
		{
			UTextBlock* Name = NewText(Device.Name, 12.f, FVornicNewPortalStyle::Text1(), TEXT("Bold"));
			if (Name)
			{
				Name->SetTextOverflowPolicy(ETextOverflowPolicy::Ellipsis);
			}
			AddTo(Text, Name, HAlign_Fill, VAlign_Top);
			// The placeholder is filled after the text is looked up, so a translation can put {0}
			// where its grammar needs it. A Detail of "Office" reads "Office · Signed in".
			AddTo(Text, NewText(VornicNewPortalLoc(TEXT("SignedInStatus"), TEXT("{0} \u00B7 Signed in")).Replace(TEXT("{0}"), *Device.Detail), 10.f,
				FVornicNewPortalStyle::Text7()));
			AddTo(Row, Text, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
		}
		if (UVornicNewPortalIconButton* Rename = CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass(), FName(*UniqueName())))
		{
			Rename->Configure(TEXT("pen-line"), EVornicNewPortalIconButtonVariant::Outlined, 32.f, 14.f, VornicNewPortalLoc(TEXT("Rename"), TEXT("Rename")));
			// Captures the index by value; it stays right only until the list changes, which is
			// why each change to PairedDevices is followed by a rebuild.
			Rename->OnClicked.AddWeakLambda(this, [this, Index]() { BeginRename(Index); });
			AddTo(Row, Rename, HAlign_Left, VAlign_Center, FMargin(8.f, 0.f, 0.f, 0.f));
		}
		// NewRemoveButton adds its button without a margin, so this wrapper box carries the gap of
		// 8 to its left.
		UHorizontalBox* RemoveSlot = NewWidget<UHorizontalBox>();
		NewRemoveButton(RemoveSlot, [this, Index]() { RemovePairedDevice(Index); }, TEXT("trash-2"), 14.f);
		AddTo(Row, RemoveSlot, HAlign_Left, VAlign_Center, FMargin(8.f, 0.f, 0.f, 0.f));
		AddTo(PairedListBox, Frame, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 8.f));
	}
}

// Creates the pairing page from top to bottom and stores the widgets that the handlers above
// update. The state is applied last, once they all exist.
UWidget* UVornicNewPortalDesktopSettings::BuildPairingPage()
{
	using namespace VornicSettingsWindowShared;
	UVerticalBox* Page = NewWidget<UVerticalBox>(TEXT("SettingsPairingPage"));
	UHorizontalBox* Boxes = NewWidget<UHorizontalBox>(TEXT("SettingsPinRow"));
	if (!Page || !Boxes)
	{
		return Page;
	}
	AddTo(Page, NewHeading(VornicNewPortalLoc(TEXT("PairWithOtherDevice"), TEXT("Pair with other device")), 14.f, FVornicNewPortalStyle::Text1()), HAlign_Left, VAlign_Top,
		FMargin(0.f, 0.f, 0.f, 6.f));
	if (UTextBlock* Description = NewText(VornicNewPortalLoc(TEXT("OnAPhoneOrVRHeadsetOpenPairThisDeviceToGetA4Digi"),
											  TEXT("On a phone or VR headset, open Pair this device to get a 4-digit code, then enter it below to link and sign that device in automatically.")),
			11.f, FVornicNewPortalStyle::Text6()))
	{
		Description->SetAutoWrapText(true);
		AddTo(Page, Description, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 18.f));
	}
	// The page may be built more than once. Boxes left from an earlier build would push the count
	// past four, and IsPairReady would then stay false.
	PinInputs.Reset();
	PinPlaceholders.Reset();
	for (int32 Index = 0; Index < 4; ++Index)
	{
		UOverlay* Cell = NewWidget<UOverlay>();
		UTextBlock* Placeholder = NewHeading(TEXT("0"), 26.f, FVornicNewPortalStyle::Accent(), *FString::Printf(TEXT("SettingsPinPlaceholder%d"), Index));
		UVornicNewPortalPinBox* Box = NewWidget<UVornicNewPortalPinBox>(*FString::Printf(TEXT("SettingsPin%d"), Index));
		if (!Cell || !Placeholder || !Box)
		{
			continue;
		}
		// The box's own text is drawn clear: the placeholder above shows the digit.
		FEditableTextBoxStyle Look = FEditableTextBoxStyle::GetDefault();
		// Every background state is made empty and every text colour transparent, so neither hover
		// nor focus brings the box's own look back over the placeholder.
		Look.BackgroundImageNormal = FVornicNewPortalStyle::Empty();
		Look.BackgroundImageHovered = FVornicNewPortalStyle::Empty();
		Look.BackgroundImageFocused = FVornicNewPortalStyle::Empty();
		Look.BackgroundImageReadOnly = FVornicNewPortalStyle::Empty();
		Look.BackgroundColor = FSlateColor(FLinearColor::Transparent);
		Look.ForegroundColor = FSlateColor(FLinearColor::Transparent);
		Look.FocusedForegroundColor = FSlateColor(FLinearColor::Transparent);
		Look.TextStyle.Font = FVornicNewPortalStyle::HeadingFont(26.f);
		Look.TextStyle.ColorAndOpacity = FSlateColor(FLinearColor::Transparent);
		Box->SetWidgetStyle(Look);
		// This callback is a plain function with no binding to the window's lifetime, so it checks
		// a weak pointer itself before it calls back.
		TWeakObjectPtr<UVornicNewPortalDesktopSettings> Weak(this);
		Box->OnBackspaceWhenEmpty = [Weak, Index]()
		{
			if (UVornicNewPortalDesktopSettings* Self = Weak.Get())
			{
				Self->HandlePinStepBack(Index);
			}
		};
		// A dash goes before every cell but the first, which gives three dashes between four
		// cells.
		if (Index > 0)
		{
			if (USizeBox* Dash = NewWidget<USizeBox>())
			{
				Dash->SetWidthOverride(16.f);
				Dash->SetHeightOverride(2.f);
				Dash->SetContent(NewRoundedBorder(FVornicNewPortalStyle::AccentA(0.5f), 1.f, FLinearColor::Transparent, 0.f));
				AddTo(Boxes, Dash, HAlign_Center, VAlign_Center, FMargin(12.f, 0.f));
			}
		}
		USizeBox* CellBox = NewWidget<USizeBox>();
		UBorder* CellFrame = NewRoundedBorder(FVornicNewPortalStyle::Surface(), 12.f, FVornicNewPortalStyle::AccentA(0.5f), 1.5f);
		if (!CellBox || !CellFrame)
		{
			continue;
		}
		CellBox->SetWidthOverride(60.f);
		CellBox->SetHeightOverride(72.f);
		CellBox->SetContent(CellFrame);
		CellFrame->SetContent(Cell);
		// Later children of an overlay lie on top. The box is added second and fills the cell, so
		// it receives clicks and keys, while the placeholder shows through its transparent text.
		AddTo(Cell, Placeholder, HAlign_Center, VAlign_Center);
		AddTo(Cell, Box, HAlign_Fill, VAlign_Fill);
		AddTo(Boxes, CellBox, HAlign_Center, VAlign_Center);
		// Both arrays grow together, and only for complete cells, so one index serves for the box
		// and its placeholder.
		PinInputs.Add(Box);
		PinPlaceholders.Add(Placeholder);
	}
	// The text event passes the text but not its box, so each box has its own handler with a fixed
	// index. They are bound only when all four cells exist, since a skipped cell would shift the
	// boxes away from those indexes.
	if (PinInputs.Num() == 4)
	{
		PinInputs[0]->OnTextChanged.AddDynamic(this, &UVornicNewPortalDesktopSettings::HandlePin0Changed);
		PinInputs[1]->OnTextChanged.AddDynamic(this, &UVornicNewPortalDesktopSettings::HandlePin1Changed);
		PinInputs[2]->OnTextChanged.AddDynamic(this, &UVornicNewPortalDesktopSettings::HandlePin2Changed);
		PinInputs[3]->OnTextChanged.AddDynamic(this, &UVornicNewPortalDesktopSettings::HandlePin3Changed);
	}
	// The code reads left to right in every language, also where the window mirrors.
	Boxes->SetFlowDirectionPreference(EFlowDirectionPreference::LeftToRight);
	AddTo(Page, Boxes, HAlign_Center, VAlign_Top, FMargin(0.f, 0.f, 0.f, 16.f));
	// The action row: a spacer, the confirmation and the Pair button.
	UHorizontalBox* Actions = NewWidget<UHorizontalBox>(TEXT("SettingsPairActions"));
	UHorizontalBox* Success = NewWidget<UHorizontalBox>(TEXT("SettingsPairSuccess"));
	PairButton = NewWidget<UButton>(TEXT("SettingsPairButton"));
	UHorizontalBox* PairContent = NewWidget<UHorizontalBox>();
	USizeBox* PairWidth = NewWidget<USizeBox>();
	if (Actions && Success && PairButton && PairContent && PairWidth)
	{
		// The spacer takes all the free width and so pushes the confirmation and the button to the
		// far side.
		AddTo(Actions, NewWidget<USpacer>(), HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
		AddTo(Success, NewIcon(TEXT("check"), 14.f, FVornicNewPortalStyle::Green()), HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 6.f, 0.f));
		AddTo(Success, NewText(VornicNewPortalLoc(TEXT("DevicePaired"), TEXT("Device paired")), 11.f, FVornicNewPortalStyle::Green(), TEXT("Bold")), HAlign_Left,
			VAlign_Center);
		// Starts hidden and takes up no space until NotifyPairSucceeded shows it.
		Success->SetVisibility(ESlateVisibility::Collapsed);
		PairSuccessRow = Success;
		AddTo(Actions, Success, HAlign_Right, VAlign_Center, FMargin(0.f, 0.f, 12.f, 0.f));
		MakeTouchScrollFriendly(PairButton);
		PairButtonIcon = NewIcon(TEXT("refresh-cw"), 14.f, FVornicNewPortalStyle::Text7(), TEXT("SettingsPairIcon"));
		PairButtonLabel = NewText(VornicNewPortalLoc(TEXT("Pair"), TEXT("Pair")), 13.f, FVornicNewPortalStyle::Text7(), TEXT("Black"), TEXT("SettingsPairLabel"));
		AddTo(PairContent, PairButtonIcon, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 8.f, 0.f));
		AddTo(PairContent, PairButtonLabel, HAlign_Left, VAlign_Center);
		PairButton->AddChild(PairContent);
		// The slot exists only once AddChild has put the content into the button, so padding and
		// alignment are set after that.
		if (UButtonSlot* Slot = Cast<UButtonSlot>(PairContent->Slot))
		{
			Slot->SetPadding(FMargin(20.f, 10.f));
			Slot->SetHorizontalAlignment(HAlign_Center);
		}
		PairButton->OnClicked.AddDynamic(this, &UVornicNewPortalDesktopSettings::HandlePairClicked);
		PairWidth->SetMinDesiredWidth(150.f);
		PairWidth->SetContent(PairButton);
		AddTo(Actions, PairWidth, HAlign_Right, VAlign_Center);
		AddTo(Page, Actions, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 16.f));
	}
	AddTo(Page, NewHorizontalRule(0.06f), HAlign_Fill, VAlign_Top);
	AddTo(Page, NewHeading(VornicNewPortalLoc(TEXT("PairedDevices"), TEXT("Paired Devices")), 12.f, FVornicNewPortalStyle::Text2()), HAlign_Left, VAlign_Top,
		FMargin(0.f, 16.f, 0.f, 10.f));
	PairedListBox = NewWidget<UVerticalBox>(TEXT("SettingsPairedList"));
	AddTo(Page, PairedListBox);
	// These calls fill in what the build left open: the faint zeros, the button's not-ready look
	// and the device rows. The last one needs PairedListBox, so it cannot move above its creation;
	// it also draws a list that SetPairedDevices stored before the page existed.
	ApplyPinPlaceholders();
	UpdatePairButton();
	RebuildPairedList();
	return Page;
}

