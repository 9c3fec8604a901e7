/*
 * Builds a text from a prefix, a variable's value and a suffix, and shows it on a separate panel
 * actor placed at the node. A change in the bound variable reaches OnVariableValueChanged, then
 * UpdateVariableWriter, then ShowOnPanel. The authority listens to the variable and copies its
 * value into RepVariableWriterProperties; clients redraw when that struct replicates. FinalizeLoad
 * has to run before setters or replication callbacks draw, because it binds the variable and sets
 * bLoadFinalized. Grouped writers use an older layout that cuts or pads the text, while the others
 * translate and wrap it.
 */
#include "SceneNodes/VornicVariableWriterNode.h"

#include "Characters/VornicController.h"
#include "Components/WidgetComponent.h"
#include "Components/TextBlock.h"
#include "Data/VornicData.h"
#include "Engine/Font.h"
#include "Engine/World.h"
#include "EventsSystems/VornicEventManager.h"
#include "EventsSystems/VornicRoomClock.h"
#include "GameFramework/PlayerController.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Managers/VornicFontManager.h"
#include "Managers/VornicLanguageManager.h"
#include "Net/UnrealNetwork.h"
#include "SceneNodes/VornicNodePanelPlacement.h"
#include "System/VornicViewerGameState.h"

namespace
{
	// Digit formatting applies to these two types; both formatters return a value of another type
	// unchanged, so a text such as "v1.25" keeps its digits.
	bool IsNumeric(EVariableType Type)
	{
		return Type == EVariableType::INTEGER || Type == EVariableType::NUMBER;
	}

	// Tabs and line breaks are not blanks here: WrapText treats a tab as part of a word and
	// handles a line break separately.
	bool IsBlank(TCHAR Char)
	{
		return Char == TEXT(' ');
	}
}

AVornicVariableWriterNode::AVornicVariableWriterNode()
{
	PrimaryActorTick.bCanEverTick = false;
	bReplicates = true;
}

void AVornicVariableWriterNode::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	// The base call registers the inherited properties, which would otherwise not replicate. The
	// struct is registered as one property, so a client's redraw finds text, value and layout
	// settings together.
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME(AVornicVariableWriterNode, RepVariableWriterProperties);
}

AVornicTransformNode* AVornicVariableWriterNode::CreateNodeType()
{
	UWorld* World = GetWorld();
	return World ? World->SpawnActor<AVornicVariableWriterNode>() : nullptr;
}

// Formatting ---------------------------------------------------------------------------------------------

FString AVornicVariableWriterNode::FormatDigits(const FString& Value, EVariableType Type, int32 Digits)
{
	if (!IsNumeric(Type))
	{
		return Value;
	}
	// Digits are cut, not rounded. With 2 digits, "3.149" becomes "3.14", "2.5" becomes "2.50" and
	// "7" becomes "7.00".
	const int32 Point = Value.Find(TEXT("."));
	if (Digits <= 0)
	{
		return Point == INDEX_NONE ? Value : Value.Left(Point);
	}
	if (Point == INDEX_NONE)
	{
		return Value + TEXT(".") + FString::ChrN(Digits, TEXT('0'));
	}
	const int32 After = Value.Len() - Point - 1;
	if (After > Digits)
	{
		// The extra 1 keeps the point itself: for "3.149" with 2 digits this is Left(1 + 2 + 1).
		return Value.Left(Point + Digits + 1);
	}
	return Value + FString::ChrN(Digits - After, TEXT('0'));
}

FString AVornicVariableWriterNode::FormatDigitsOld(const FString& Value, EVariableType Type, int32 Digits)
{
	// Unlike FormatDigits, this accepts a comma, leaves a value without a separator as it is, and
	// does not pad a fraction that has a non-zero digit: "5.5" with 4 digits stays "5.5".
	if (!IsNumeric(Type))
	{
		return Value;
	}
	// The separator is the last "." or "," from the end down to the second character.
	int32 Separator = INDEX_NONE;
	// Index 0 is left out, so ".5" counts as having no separator and comes back whole.
	for (int32 Index = Value.Len() - 1; Index >= 1; --Index)
	{
		if (Value[Index] == TEXT('.') || Value[Index] == TEXT(','))
		{
			Separator = Index;
			break;
		}
	}
	if (Separator == INDEX_NONE)
	{
		return Value;
	}
	const int32 Fraction = Value.Len() - Separator - 1;
	// This stays true when nothing follows the separator, so "5." ends up as "5".
	bool bAllZero = true;
	for (int32 Index = Separator + 1; Index < Value.Len(); ++Index)
	{
		bAllZero = bAllZero && Value[Index] == TEXT('0');
	}
	const bool bNoFraction = Digits == 0 || Separator == Value.Len() - 1;
	// The -1 cancels the + 1 in the next statement and puts the cut just before the separator.
	// "12,345" with 0 digits gives Left(2 - 1 + 1), which is "12"; with 2 digits it gives Left(2 +
	// 2 + 1), which is "12,34".
	const int32 Keep = bNoFraction ? -1 : Digits;
	FString Result = Value.Left(Separator + FMath::Min(Keep, Fraction) + 1);
	// A fraction of zeros is rebuilt to the requested length, up to 8 zeros, behind its own
	// separator: "5.0" with 3 digits becomes "5.000".
	if (bAllZero)
	{
		const FString Whole = Value.Left(Separator);
		Result = bNoFraction ? Whole : Whole + Value.Mid(Separator, 1) + FString::ChrN(FMath::Min(Digits, 8), TEXT('0'));
	}
	return Result;
}

FString AVornicVariableWriterNode::WrapText(const FString& Text, int32 Length)
{
	// A word joins the current line while it fits and otherwise starts the next one. With Length
	// 10, "hello big world" counts 5, then 6 with the space, then 9 with "big"; "world" would
	// bring it to 15, so it moves to a second line. A word longer than Length is not split.
	FString Out;
	FString Line;
	// The width used in the fit test, which can be smaller than Line.Len() because a run of spaces
	// adds 1.
	int32 Counted = 0;
	int32 Index = 0;
	const int32 End = Text.Len();
	auto IsBreak = [](TCHAR Char) { return Char == TEXT(' ') || Char == TEXT('\n'); };
	while (Index < End)
	{
		const TCHAR Char = Text[Index];
		// Line breaks already in the text are kept, and the count starts again after each one.
		if (Char == TEXT('\n'))
		{
			Out += Line + TEXT("\n");
			Line.Reset();
			Counted = 0;
			++Index;
			continue;
		}
		if (IsBlank(Char))
		{
			int32 RunEnd = Index;
			while (RunEnd < End && IsBlank(Text[RunEnd]))
			{
				++RunEnd;
			}
			// Looks ahead to the next word, so the blanks are added only if that word fits behind
			// them; otherwise the line ends without them.
			int32 WordEnd = RunEnd;
			while (WordEnd < End && !IsBreak(Text[WordEnd]))
			{
				++WordEnd;
			}
			const int32 Next = WordEnd - RunEnd;
			// Blanks that meet an empty line are dropped, so a wrapped line does not begin with
			// spaces.
			if (!Line.IsEmpty())
			{
				if (Counted + Next + 1 <= Length)
				{
					// A run of several spaces counts as one character.
					Line += Text.Mid(Index, RunEnd - Index);
					Counted += 1;
				}
				else
				{
					Out += Line + TEXT("\n");
					Line.Reset();
					Counted = 0;
				}
			}
			Index = RunEnd;
			continue;
		}
		int32 WordEnd = Index;
		while (WordEnd < End && !IsBreak(Text[WordEnd]))
		{
			++WordEnd;
		}
		const FString Word = Text.Mid(Index, WordEnd - Index);
		if (Line.IsEmpty())
		{
			Line = Word;
			Counted = Word.Len();
		}
		else if (Counted + Word.Len() <= Length)
		{
			Line += Word;
			Counted += Word.Len();
		}
		else
		{
			Out += Line + TEXT("\n");
			Line = Word;
			Counted = Word.Len();
		}
		Index = WordEnd;
	}
	if (!Line.IsEmpty())
	{
		Out += Line;
	}
	return Out.TrimStartAndEnd();
}

FString AVornicVariableWriterNode::PadToLength(const FString& Text, int32 Length, ETextJustification::Type Justification)
{
	FString Out = Text;
	// Zero or negative when the text is already long enough; the loop then does nothing and the
	// text comes back unchanged.
	const int32 Missing = Length - Text.Len();
	for (int32 Space = 0; Space < Missing; ++Space)
	{
		switch (Justification)
		{
		case ETextJustification::Left:
			Out += TEXT(" ");
			break;
		case ETextJustification::Right:
			Out = TEXT(" ") + Out;
			break;
		case ETextJustification::Center:
			// Spaces alternate, starting at the end, so an odd one lands on the right: "ab" padded
			// to 5 gets one space before it and two after.
			Out = Space % 2 == 0 ? Out + TEXT(" ") : TEXT(" ") + Out;
			break;
		default:
			break;
		}
	}
	return Out;
}

FString AVornicVariableWriterNode::GetJustificationString() const
{
	switch (RepVariableWriterProperties.Justification)
	{
	case ETextJustification::Left:
		return TEXT("Left");
	case ETextJustification::Right:
		return TEXT("Right");
	default:
		return TEXT("Center");
	}
}

FString AVornicVariableWriterNode::GetVerticalJustificationString() const
{
	switch (RepVariableWriterProperties.VerticalJustification)
	{
	case VAlign_Top:
		return TEXT("Top");
	case VAlign_Bottom:
		return TEXT("Bottom");
	default:
		return TEXT("Center");
	}
}

void AVornicVariableWriterNode::UpdateVariableWriter()
{
	// The older layout leaves out translation, wrapping and the size box.
	if (bHasGroups)
	{
		UpdateOldVariableWriter();
		return;
	}
	FRepVariableWriterProperties& Rep = RepVariableWriterProperties;
	// A valid bound variable wins over the stored copy; the replicated value and type serve when
	// none is bound on this machine.
	const UEventsVariable* Bound = Variable.Get();
	const FString Value = IsValid(Bound) ? Bound->ValueToString() : Rep.VariableValue;
	const EVariableType Type = IsValid(Bound) ? Bound->GetType() : Rep.VariableType;
	const FString Formatted = FormatDigits(Value, Type, Rep.NumberOfDigits);
	const UWorld* World = GetWorld();
	const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const UVornicLanguageManager* Language = GameState ? GameState->LanguageManagerInstance : nullptr;
	// The parts are translated one by one, after digit formatting, so the lookup of a prefix or
	// suffix does not depend on the changing value.
	FString Text = Language ? Language->Translate(Rep.Prefix) + Language->Translate(Formatted) + Language->Translate(Rep.Suffix)
							: Rep.Prefix + Formatted + Rep.Suffix;
	if (bIsStringLengthEnabled)
	{
		Text.TrimEndInline();
		if (Rep.bIsOldVarWriter)
		{
			// This overwrites the stored setting, not just this drawing, so GetJustificationString
			// reports Left afterwards.
			Rep.Justification = ETextJustification::Left;
		}
		Text = WrapText(Text, StringLength);
	}
	ShownText = Text;
	ShowOnPanel(true);
}

void AVornicVariableWriterNode::UpdateOldVariableWriter()
{
	FRepVariableWriterProperties& Rep = RepVariableWriterProperties;
	const UEventsVariable* Bound = Variable.Get();
	const FString Value = IsValid(Bound) ? Bound->ValueToString() : Rep.VariableValue;
	const EVariableType Type = IsValid(Bound) ? Bound->GetType() : Rep.VariableType;
	FString Text = Rep.Prefix + FormatDigitsOld(Value, Type, Rep.NumberOfDigits) + Rep.Suffix;
	if (bIsStringLengthEnabled)
	{
		// Here StringLength is the total length of the text, not a line width: with 5, "score 12"
		// is cut to "score", and a shorter text is padded up to 5.
		if (Text.Len() > StringLength)
		{
			// A negative StringLength is clamped to 0 and gives an empty text.
			Text = Text.Left(FMath::Max(0, StringLength));
		}
		else
		{
			if (Rep.bIsOldVarWriter)
			{
				Rep.Justification = ETextJustification::Left;
			}
			Text = PadToLength(Text, StringLength, Rep.Justification);
		}
	}
	ShownText = Text;
	ShowOnPanel(false);
}

void AVornicVariableWriterNode::ShowOnPanel(bool bFull)
{
	// A dedicated server draws nothing, but the caller has already updated ShownText by now.
	if (GetNetMode() == NM_DedicatedServer || !IsValid(VariableWriterGUIActor))
	{
		return;
	}
	UVornicVariableWriterWidget* Widget = VariableWriterGUIActor->GetVariableWriterWidget();
	if (!Widget)
	{
		return;
	}
	const FRepVariableWriterProperties& Rep = RepVariableWriterProperties;
	// Each New field is filled before its change call, because the call takes no argument that
	// could carry the value.
	Widget->NewString = ShownText;
	Widget->OnValueChanged();
	Widget->NewColor = Rep.Color;
	Widget->OnColorChanged();
	Widget->NewJustification = Rep.Justification;
	Widget->OnJustificationChanged();
	Widget->SetVariableGUID(Rep.VariableGUID);
	VariableWriterGUIActor->SetIsEditable(bIsEditable);
	// The older layout ends here and leaves the widget's vertical alignment, wrapping and size box
	// as they are.
	if (!bFull)
	{
		return;
	}
	Widget->ApplyVerticalJustification(Rep.VerticalJustification);
	Widget->ApplyAdvancedWrapping(Rep.bHasAdvancedWrapping);
	if (bIsStringLengthEnabled)
	{
		Widget->SetTextSizeBox(StringLength);
	}
}

// Setters ----------------------------------------------------------------------------------------------

void AVornicVariableWriterNode::UpdateWhenLoaded()
{
	// Before FinalizeLoad the setters just store their values, and the first drawing picks them up
	// together. Clients do not draw from here; they wait for the replicated struct.
	if (HasAuthority() && bLoadFinalized)
	{
		UpdateVariableWriter();
	}
}

void AVornicVariableWriterNode::SetPrefix(const FString& Text)
{
	RepVariableWriterProperties.Prefix = Text;
	UVornicCollabSceneSession::ForwardTouch(this, TEXT("wr"), UVornicRoomClock::Key(GetEntityGuid()));
	UpdateWhenLoaded();
}

void AVornicVariableWriterNode::SetSuffix(const FString& Text)
{
	RepVariableWriterProperties.Suffix = Text;
	UVornicCollabSceneSession::ForwardTouch(this, TEXT("wr"), UVornicRoomClock::Key(GetEntityGuid()));
	UpdateWhenLoaded();
}

void AVornicVariableWriterNode::SetColor(FLinearColor InColor)
{
	RepVariableWriterProperties.Color = InColor;
	UpdateWhenLoaded();
	bColorChanged = true;
	UVornicCollabSceneSession::ForwardTouch(this, TEXT("wr"), UVornicRoomClock::Key(GetEntityGuid()));
}

void AVornicVariableWriterNode::SetColor_Internal(float R, float G, float B, float A)
{
	// Unlike SetColor, this leaves bColorChanged alone and forwards no touch to the collaboration
	// session.
	RepVariableWriterProperties.Color = FLinearColor(R, G, B, A);
	UpdateWhenLoaded();
}

void AVornicVariableWriterNode::SetValue(const FString& Text)
{
	// The value belongs to the authority, so a call on a client has no effect.
	if (!HasAuthority())
	{
		return;
	}
	if (UEventsVariable* Bound = Variable.Get(); IsValid(Bound))
	{
		Bound->ValueFromString(Text);
	}
	else
	{
		RepVariableWriterProperties.VariableValue = Text;
	}
	UpdateWhenLoaded();
}

FString AVornicVariableWriterNode::GetValue() const
{
	const UEventsVariable* Bound = Variable.Get();
	// Off the authority the replicated copy is returned even if a variable is bound there.
	return HasAuthority() && IsValid(Bound) ? Bound->ValueToString() : RepVariableWriterProperties.VariableValue;
}

UEventsVariable* AVornicVariableWriterNode::GetVariable() const
{
	return Variable.Get();
}

UEventsVariable* AVornicVariableWriterNode::FindVariable() const
{
	const UWorld* World = GetWorld();
	const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const AVornicEventManager* Events = GameState ? GameState->EventManagerActor : nullptr;
	if (!IsValid(Events))
	{
		return nullptr;
	}
	const FRepVariableWriterProperties& Rep = RepVariableWriterProperties;
	// A name takes priority over the GUID: a writer that has both is looked up by name.
	return Rep.VariableName.IsEmpty() ? Events->GetVariableByGUID(Rep.VariableGUID) : Events->GetVariableByName(Rep.VariableName);
}

void AVornicVariableWriterNode::BindVariable(UEventsVariable* InVariable)
{
	// The old listener is removed before the pointer changes; left in place, the former variable
	// would go on redrawing this writer.
	if (UEventsVariable* Old = Variable.Get(); HasAuthority() && IsValid(Old))
	{
		Old->Listeners.Remove(VariableListenerHandle);
	}
	VariableListenerHandle.Reset();
	// Clients store the pointer too, but the listener and the replicated copy below are handled by
	// the authority.
	Variable = InVariable;
	if (!HasAuthority())
	{
		return;
	}
	FRepVariableWriterProperties& Rep = RepVariableWriterProperties;
	if (IsValid(InVariable))
	{
		VariableListenerHandle = InVariable->Listeners.AddUObject(this, &AVornicVariableWriterNode::OnVariableValueChanged);
		Rep.VariableValue = InVariable->ValueToString();
		Rep.VariableType = InVariable->GetType();
	}
	else
	{
		// STRING keeps the formatters away from the empty value; as a NUMBER with 2 digits it
		// would be shown as ".00".
		Rep.VariableValue.Empty();
		Rep.VariableType = EVariableType::STRING;
	}
}

void AVornicVariableWriterNode::SetVariable(UEventsVariable* InVariable)
{
	const UWorld* World = GetWorld();
	if (!World || !World->GetGameState<AVornicViewerGameState>())
	{
		return;
	}
	// BindVariable does not set the GUID, so it is stored here, before the redraw passes it to the
	// widget.
	RepVariableWriterProperties.VariableGUID = IsValid(InVariable) ? InVariable->VariableGUID : FVornicGUID();
	BindVariable(InVariable);
	UpdateWhenLoaded();
}

void AVornicVariableWriterNode::SetVariableGUID(const FVornicGUID& Key)
{
	const UWorld* World = GetWorld();
	const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	if (!GameState)
	{
		return;
	}
	RepVariableWriterProperties.VariableGUID = Key;
	const AVornicEventManager* Events = GameState->EventManagerActor;
	// Without a valid event manager the writer is left unbound, but the key stays stored for a
	// later lookup in FinalizeLoad.
	BindVariable(IsValid(Events) ? Events->GetVariableByGUID(Key) : nullptr);
	UpdateWhenLoaded();
}

void AVornicVariableWriterNode::SetNodeFont_Implementation(const FString& Name)
{
	SetNodeFont_Internal(Name);
}

void AVornicVariableWriterNode::SetNodeFont_Internal(FString Name)
{
	FontName = MoveTemp(Name);
	UVornicCollabSceneSession::ForwardTouch(this, TEXT("wr"), UVornicRoomClock::Key(GetEntityGuid()));
	const UWorld* World = GetWorld();
	const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	if (AVornicFontManager* Fonts = GameState ? GameState->GetFontManager() : nullptr)
	{
		SetInnerTextFont(Fonts->GetOrLoadFont(FontName));
	}
}

void AVornicVariableWriterNode::SetInnerTextFont(UFont* Font)
{
	const ENetMode Mode = GetNetMode();
	if (!Font || (Mode != NM_Standalone && Mode != NM_Client))
	{
		return;
	}
	// Kept before the widget is checked, so the font is remembered even if there is no text block
	// to take it yet.
	InnerTextFont = Font;
	UVornicVariableWriterWidget* Widget = IsValid(VariableWriterGUIActor) ? VariableWriterGUIActor->GetVariableWriterWidget() : nullptr;
	if (Widget && Widget->Text)
	{
		Widget->Text->SetFont(FSlateFontInfo(Font, float(Font->LegacyFontSize), Font->LegacyFontName));
	}
}

void AVornicVariableWriterNode::CheckTextFont()
{
	const UWorld* World = GetWorld();
	const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const AVornicFontManager* Fonts = GameState ? GameState->GetFontManager() : nullptr;
	if (Fonts && Fonts->bSceneTextFontSet)
	{
		SetInnerTextFont(Fonts->SceneTextFont);
	}
}

// Variable and group ------------------------------------------------------------------------------------

void AVornicVariableWriterNode::OnVariableValueChanged()
{
	// The replicated value is renewed first so that clients receive the change. The broadcast
	// comes last, when ShownText is already current for the group members that react to it.
	if (HasAuthority())
	{
		const UEventsVariable* Bound = Variable.Get();
		RepVariableWriterProperties.VariableValue = IsValid(Bound) ? Bound->ValueToString() : FString();
	}
	UpdateVariableWriter();
	OnWriterValueChanged.Broadcast();
}

void AVornicVariableWriterNode::OnGroupedValueChanged() const
{
	if (GetNetMode() == NM_DedicatedServer || !IsValid(VariableWriterGUIActor))
	{
		return;
	}
	const UWorld* World = GetWorld();
	const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
	if (!Data)
	{
		return;
	}
	TArray<AVornicVariableWriterNode*> Writers;
	Data->GetAllVariableWriters().MultiFind(uint32(RepVariableWriterProperties.Group), Writers);
	if (UVornicVariableWriterWidget* Widget = VariableWriterGUIActor->GetVariableWriterWidget())
	{
		Widget->UpdateSize(Writers);
	}
}

void AVornicVariableWriterNode::FinalizeLoad()
{
	const UWorld* World = GetWorld();
	const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	if (!GameState)
	{
		// Without a game state the node stays unfinalized, so setters and replicated changes still
		// do not draw.
		return;
	}
	BindVariable(FindVariable());
	if (const UVornicData* Data = GameState->GetVornicData())
	{
		TArray<AVornicVariableWriterNode*> Writers;
		Data->GetAllVariableWriters().MultiFind(uint32(RepVariableWriterProperties.Group), Writers);
		for (AVornicVariableWriterNode* Writer : Writers)
		{
			if (IsValid(Writer))
			{
				// The lambda is tied weakly to this node: once the node is gone, broadcasts from
				// the other writers skip it instead of calling into a dead object.
				Writer->OnWriterValueChanged.AddWeakLambda(this, [this] { OnGroupedValueChanged(); });
			}
		}
	}
	bLoadFinalized = true;
	OnVariableValueChanged();
	Super::FinalizeLoad();
}

void AVornicVariableWriterNode::OnRep_VariableWriterProperties()
{
	if (bLoadFinalized)
	{
		UpdateVariableWriter();
	}
}

void AVornicVariableWriterNode::PostNetInit()
{
	Super::PostNetInit();
	// The first replicated values are in by now; a node that is not finalized leaves the drawing
	// to FinalizeLoad.
	if (bLoadFinalized)
	{
		UpdateVariableWriter();
	}
}

// Panel -----------------------------------------------------------------------------------------------------

void AVornicVariableWriterNode::BeginPlay()
{
	Super::BeginPlay();
	VariableWriterGUIActor = Cast<AVornicVariableWriterGUIActor>(
		VornicNodePanelPlacement::SpawnPanelOnNode(*this, AVornicVariableWriterGUIActor::StaticClass(), GetNodeMobility()));
	if (!VariableWriterGUIActor)
	{
		return;
	}
	VariableWriterGUIActor->SetVariableWriterOwner(this);
	if (UVornicVariableWriterWidget* Widget = VariableWriterGUIActor->GetVariableWriterWidget())
	{
		// The widget's owner is the panel actor, while the panel's owner is this node.
		Widget->SetVariableWriterOwner(VariableWriterGUIActor);
	}
	VariableWriterGUIActor->ShowVariableWriter(true);
	FixVariableWriterTransform();
	CheckTextFont();
}

void AVornicVariableWriterNode::FixVariableWriterTransform()
{
	if (GetNetMode() == NM_DedicatedServer || !IsValid(VariableWriterGUIActor) || !GetBaseComponent())
	{
		return;
	}
	USceneComponent* PanelRoot = VariableWriterGUIActor->GetRootComponent();
	if (!PanelRoot)
	{
		return;
	}
	const FTransform NodeWorld = GetBaseComponent()->GetComponentTransform();
	VornicNodePanelPlacement::PlaceFlatPanel(*PanelRoot, VariableWriterGUIActor->VariableWriterWidgetComponent, NodeWorld);
	// Remembered so that RefreshPanel can tell whether the node has moved since.
	PlacedTransform = NodeWorld;
}

void AVornicVariableWriterNode::RefreshPanel()
{
	if (GetNetMode() == NM_DedicatedServer || !IsValid(VariableWriterGUIActor) || !GetBaseComponent())
	{
		return;
	}
	if (USceneComponent* PanelRoot = VariableWriterGUIActor->GetRootComponent())
	{
		// Reads the flag after the parent class has applied the change, and passes it on to the
		// panel's child components.
		PanelRoot->SetVisibility(GetBaseComponent()->GetVisibleFlag(), true);
	}
	// The node does not tick, so setting its visibility is also the moment when a move is noticed.
	if (VornicNodePanelPlacement::HasMoved(GetBaseComponent()->GetComponentTransform(), PlacedTransform))
	{
		FixVariableWriterTransform();
	}
}

void AVornicVariableWriterNode::SetVisibility(bool bVisible, bool bPropagate)
{
	Super::SetVisibility(bVisible, bPropagate);
	RefreshPanel();
}

void AVornicVariableWriterNode::SetViewerVisibility(bool bVisible, bool bPropagate, bool bPropagateFlag)
{
	Super::SetViewerVisibility(bVisible, bPropagate, bPropagateFlag);
	RefreshPanel();
}

void AVornicVariableWriterNode::HideGUIActor()
{
	if (IsValid(VariableWriterGUIActor))
	{
		VariableWriterGUIActor->SetActorHiddenInGame(true);
	}
}

void AVornicVariableWriterNode::Destroyed()
{
	if (IsValid(VariableWriterGUIActor))
	{
		// The panel is an actor of its own and would otherwise outlive the node.
		VariableWriterGUIActor->Destroy();
	}
	VariableWriterGUIActor = nullptr;
	Super::Destroyed();
}

AVornicTransformNode* AVornicVariableWriterNode::CopyNode(bool bCopyActions)
{
	AVornicTransformNode* Copy = Super::CopyNode(bCopyActions);
	AVornicVariableWriterNode* Writer = Cast<AVornicVariableWriterNode>(Copy);
	if (!Writer)
	{
		return Copy;
	}
	const FRepVariableWriterProperties& Rep = RepVariableWriterProperties;
	Writer->SetPrefix(Rep.Prefix);
	Writer->SetSuffix(Rep.Suffix);
	Writer->RepVariableWriterProperties.Justification = Rep.Justification;
	Writer->RepVariableWriterProperties.VariableName = Rep.VariableName;
	Writer->SetVariableGUID(Rep.VariableGUID);
	Writer->SetColor(Rep.Color);
	Writer->RepVariableWriterProperties.Group = Rep.Group;
	Writer->RepVariableWriterProperties.NumberOfDigits = Rep.NumberOfDigits;
	// These two settings live outside the replicated struct and have to be copied separately.
	Writer->StringLength = StringLength;
	Writer->bIsStringLengthEnabled = bIsStringLengthEnabled;
	Writer->RepVariableWriterProperties.bIsOldVarWriter = Rep.bIsOldVarWriter;
	return Copy;
}
