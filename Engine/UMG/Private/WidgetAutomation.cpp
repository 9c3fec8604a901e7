/*
 * Finds shown widgets by name, writes the widget trees out as JSON, and feeds pointer, key, text
 * and file drop events into FSlateApplication. Console commands split their words and call the
 * FWidgetAutomation methods; those that press, click, turn the wheel or drop files first check
 * that the pointer would reach the widget, a check the methods themselves leave out. Each named
 * action lays the windows out and looks the name up afresh, so no widget is remembered between
 * calls. For most actions true means that the events were sent, not that the widget did anything
 * with them.
 */
#include "Slate/WidgetAutomation.h"

#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"
#include "Framework/Application/SlateApplication.h"
#include "HAL/FileManager.h"
#include "HAL/IConsoleManager.h"
#include "Input/DragAndDrop.h"
#include "Input/HittestGrid.h"
#include "Layout/Children.h"
#include "Misc/FileHelper.h"
#include "Misc/OutputDevice.h"
#include "Misc/Paths.h"
#include "Serialization/JsonSerializer.h"
#include "Serialization/JsonWriter.h"
#include "UObject/Class.h"
#include "Widgets/Input/SEditableText.h"
#include "Widgets/SWidget.h"
#include "Widgets/SWindow.h"
#include "Widgets/Text/STextBlock.h"

DEFINE_LOG_CATEGORY_STATIC(LogWidgetAutomation, Log, All);

// Of one length whatever the password, so a dump gives away neither its text nor its size.
const TCHAR* const FWidgetAutomation::PasswordMask = TEXT("********");

namespace
{
	// Trees deeper than this are cut (a tree that deep is a fault, and the dump stays bounded).
	constexpr int32 MaxDepth = 256;

	const TCHAR* VisibilityName(const EVisibility& Visibility)
	{
		if (Visibility == EVisibility::Collapsed)
		{
			return TEXT("Collapsed");
		}
		if (Visibility == EVisibility::Hidden)
		{
			return TEXT("Hidden");
		}
		if (Visibility == EVisibility::HitTestInvisible)
		{
			return TEXT("HitTestInvisible");
		}
		if (Visibility == EVisibility::SelfHitTestInvisible)
		{
			return TEXT("SelfHitTestInvisible");
		}
		return TEXT("Visible");
	}

	// A widget made for a UObject goes by that object's name, other widgets by their Tag, which
	// may be empty. Names need not be unique; a search takes the first match.
	FString NameOf(const SWidget& Widget)
	{
		if (const UObject* Source = Widget.GetSourceObject())
		{
			return Source->GetName();
		}
		return Widget.Tag;
	}

	// The type name is compared exactly, because DumpNode casts to STextBlock on the strength of
	// it. A text block of another type name gets no text field.
	bool IsText(const SWidget& Widget)
	{
		const FName Type = Widget.GetType();
		return Type == FName(TEXT("STextBlock"));
	}

	bool IsTextField(const SWidget& Widget)
	{
		const FName Type = Widget.GetType();
		return Type == FName(TEXT("SEditableText")) || Type == FName(TEXT("SMultiLineEditableText"));
	}

	// Hidden, collapsed and unpainted children are written too, so a dump can show why an action
	// does not find a widget. A node at the depth limit is still written, with an empty child
	// list.
	TSharedRef<FJsonObject> DumpNode(const TSharedRef<SWidget>& Widget, int32 Depth)
	{
		TSharedRef<FJsonObject> Node = MakeShared<FJsonObject>();
		const UObject* Source = Widget->GetSourceObject();
		// The UObject's class where there is one; otherwise this repeats the Slate type given in
		// the next field.
		Node->SetStringField(TEXT("class"), Source ? Source->GetClass()->GetName() : Widget->GetTypeAsString());
		Node->SetStringField(TEXT("slate"), Widget->GetTypeAsString());
		Node->SetStringField(TEXT("name"), NameOf(*Widget));
		// The same geometry GetWidgetCentre uses. For a widget that is not rotated, x 100 and w 40
		// mean that a click lands at 120.
		const FGeometry& Geometry = Widget->GetPaintSpaceGeometry();
		TSharedRef<FJsonObject> Box = MakeShared<FJsonObject>();
		const FVector2D Position = Geometry.GetAbsolutePosition();
		const FVector2D Size = Geometry.GetAbsoluteSize();
		Box->SetNumberField(TEXT("x"), Position.X);
		Box->SetNumberField(TEXT("y"), Position.Y);
		Box->SetNumberField(TEXT("w"), Size.X);
		Box->SetNumberField(TEXT("h"), Size.Y);
		Node->SetObjectField(TEXT("geometry"), Box);
		Node->SetStringField(TEXT("visibility"), VisibilityName(Widget->GetVisibility()));
		Node->SetBoolField(TEXT("enabled"), Widget->IsEnabled());
		if (IsText(*Widget))
		{
			Node->SetStringField(TEXT("text"), static_cast<const STextBlock&>(*Widget).GetText().ToString());
		}
		else if (IsTextField(*Widget))
		{
			const SEditableText& Field = static_cast<const SEditableText&>(*Widget);
			const bool bPassword = Field.IsTextPassword();
			// The mask is put in before the text reaches the JSON. The password field is written
			// only for password fields, so its absence means no.
			Node->SetStringField(TEXT("text"), bPassword ? FString(FWidgetAutomation::PasswordMask) : Field.GetText().ToString());
			if (bPassword)
			{
				Node->SetBoolField(TEXT("password"), true);
			}
		}
		TArray<TSharedPtr<FJsonValue>> Children;
		if (FChildren* Kids = Widget->GetChildren(); Kids && Depth < MaxDepth)
		{
			for (int32 i = 0; i < Kids->Num(); ++i)
			{
				Children.Add(MakeShared<FJsonValueObject>(DumpNode(Kids->GetChildAt(i), Depth + 1)));
			}
		}
		Node->SetArrayField(TEXT("children"), Children);
		return Node;
	}

	void Relayout()
	{
		if (FSlateApplication::IsInitialized())
		{
			FSlateApplication::Get().RelayoutWindows();
		}
	}

	// Depth first, parents before children; only widgets painted in their window's latest paint.
	TSharedPtr<SWidget> FindIn(const TSharedRef<SWidget>& Widget, const FString& Name, uint64 PaintFrame, int32 Depth)
	{
		// Ends the search of the whole branch: below a widget that is not shown, nothing is looked
		// at.
		if (!Widget->GetVisibility().IsVisible() || !Widget->WasPaintedRecently(PaintFrame))
		{
			return nullptr;
		}
		if (NameOf(*Widget) == Name)
		{
			return Widget;
		}
		if (FChildren* Kids = Widget->GetChildren(); Kids && Depth < MaxDepth)
		{
			for (int32 i = 0; i < Kids->Num(); ++i)
			{
				if (TSharedPtr<SWidget> Found = FindIn(Kids->GetChildAt(i), Name, PaintFrame, Depth + 1))
				{
					return Found;
				}
			}
		}
		return nullptr;
	}

	FString NameOrType(const SWidget& Widget)
	{
		const FString Name = NameOf(Widget);
		return Name.IsEmpty() ? Widget.GetTypeAsString() : Name;
	}

	// The topmost widget drawn under the point in the windows' latest paints, enabled or not.
	TSharedPtr<SWidget> TopmostAt(const FVector2D& At)
	{
		// The first window in the list with a hit answers. One that contains the point but has
		// nothing to hit there lets the next one be asked.
		for (const TSharedRef<SWindow>& Window : FSlateApplication::Get().GetInteractiveTopLevelWindows())
		{
			if (!Window->IsVisible() || !Window->GetClientRectInScreen().ContainsPoint(At))
			{
				continue;
			}
			if (TSharedPtr<SWidget> Hit = Window->GetHittestGrid().FindTopmostWidget(At, true))
			{
				return Hit;
			}
		}
		return nullptr;
	}

	// Begins at the parent, so a widget does not count as within itself; Reaches tests for
	// equality separately.
	bool IsWithin(const SWidget* Widget, const SWidget& Ancestor)
	{
		for (TSharedPtr<SWidget> At = Widget ? Widget->GetParentWidget() : nullptr; At; At = At->GetParentWidget())
		{
			if (At.Get() == &Ancestor)
			{
				return true;
			}
		}
		return false;
	}

	// Tells whether the widget is registered for hit testing in its window's latest grid. A label
	// that takes no pointer events is not.
	bool InGrid(const SWidget& Widget)
	{
		const TSharedPtr<SWindow> Window = Widget.FindParentWindow();
		if (!Window)
		{
			return false;
		}
		for (const FHittestGrid::FEntry& Entry : Window->GetHittestGrid().GetEntries())
		{
			// Entries hold weak references; that of a destroyed widget pins to null and matches
			// nothing.
			if (Entry.Widget.Pin().Get() == &Widget)
			{
				return true;
			}
		}
		return false;
	}

	// Whether a pointer event at the point reaches the target: the widget hit is the target or lies
	// within it; a target that takes no pointer events itself (a label on a button) is reached
	// through the widget around it that was hit.
	bool Reaches(const TSharedPtr<SWidget>& Hit, SWidget& Target)
	{
		if (!Hit)
		{
			return false;
		}
		if (Hit.Get() == &Target || IsWithin(Hit.Get(), Target))
		{
			return true;
		}
		// For a label on a button the hit is the button, the label is not in the grid and lies
		// inside the button, so it is reached. A target that is in the grid itself, with only its
		// surrounding panel hit, is not: the event would go to the panel.
		return !InGrid(Target) && IsWithin(&Target, *Hit);
	}

	// The widget's centre, after laying the windows out; false (one log line) when it is not shown.
	bool Locate(const FString& Name, const TCHAR* What, FVector2D& OutAt)
	{
		// Callers use FSlateApplication::Get() straight after a true result, which this check
		// allows.
		if (!FSlateApplication::IsInitialized())
		{
			UE_LOG(LogWidgetAutomation, Warning, TEXT("%s %s: there is no UI application"), What, *Name);
			return false;
		}
		if (!FWidgetAutomation::GetWidgetCentre(Name, OutAt))
		{
			UE_LOG(LogWidgetAutomation, Warning, TEXT("%s: no widget named \"%s\" is shown"), What, *Name);
			return false;
		}
		return true;
	}

	// A console command's pointer goes where the widget was last drawn; its driver, outside the
	// process, cannot see the frame: another widget drawn over the widget there, or a layout that
	// moved it since, would take the event. Such an action is not done (one log line), so that the
	// driver tries again, rather than reported done while lost. Callers in the process that press
	// through a cover on purpose call the actions themselves.
	bool UnderThePointer(const FString& Name, const TCHAR* What)
	{
		FVector2D At;
		const TSharedPtr<SWidget> Widget = FWidgetAutomation::FindWidget(Name);
		// FindWidget gives null when there is no application, so this test also guards TopmostAt
		// below, which asks for the application without checking.
		if (!Widget || !FWidgetAutomation::GetWidgetCentre(Name, At))
		{
			UE_LOG(LogWidgetAutomation, Warning, TEXT("%s: no widget named \"%s\" is shown"), What, *Name);
			return false;
		}
		const TSharedPtr<SWidget> Hit = TopmostAt(At);
		if (!Reaches(Hit, *Widget))
		{
			UE_LOG(LogWidgetAutomation, Warning, TEXT("%s: \"%s\" is not under the pointer at its place (%s is)"), What, *Name,
				Hit ? *NameOrType(*Hit) : TEXT("nothing"));
			return false;
		}
		return true;
	}

	// An event for user 0. Plain moves leave the button out and carry an empty key.
	FPointerEvent PointerAt(const FVector2D& At, const FKey& Button = FKey())
	{
		return FPointerEvent(0, At, Button);
	}

	// Any other word, an empty one included, means the left button, so commands can pass on a
	// missing argument.
	FKey ButtonOf(const FString& Word)
	{
		if (Word.Equals(TEXT("right"), ESearchCase::IgnoreCase))
		{
			return EKeys::RightMouseButton;
		}
		if (Word.Equals(TEXT("middle"), ESearchCase::IgnoreCase))
		{
			return EKeys::MiddleMouseButton;
		}
		return EKeys::LeftMouseButton;
	}

	// The text goes to a file beside the target first, "ui.json.part" for "ui.json", and is moved
	// over it once complete, so that a reader waiting for the file does not find it half written.
	// A failed move takes the part file away again.
	bool WriteTextFile(const FString& Path, const FString& Text)
	{
		IFileManager::Get().MakeDirectory(*FPaths::GetPath(Path), true);
		const FString Temp = Path + TEXT(".part");
		if (!FFileHelper::SaveStringToFile(Text, *Temp, FFileHelper::EEncodingOptions::ForceUTF8WithoutBOM))
		{
			return false;
		}
		if (!IFileManager::Get().Move(*Path, *Temp, true))
		{
			IFileManager::Get().Delete(*Temp);
			return false;
		}
		return true;
	}

	// Runs a command that names a widget first; tells the console how it went.
	void Report(FOutputDevice& Ar, bool bDone, const TCHAR* Command, const FString& Name)
	{
		Ar.Logf(TEXT("%s %s: %s"), Command, *Name, bDone ? TEXT("done") : TEXT("not done"));
	}

	// Without a file the JSON goes to the console. The object registers the command when it is
	// constructed, at static initialisation.
	FAutoConsoleCommand GDumpCommand(TEXT("UI.DumpWidgets"), TEXT("UI.DumpWidgets [file=<path>]: the widget tree of every shown window as JSON"),
		FConsoleCommandWithWorldArgsAndOutputDeviceDelegate::CreateLambda([](const TArray<FString>& Args, UWorld*, FOutputDevice& Ar) {
			FString File;
			for (const FString& Arg : Args)
			{
				if (Arg.StartsWith(TEXT("file="), ESearchCase::IgnoreCase))
				{
					// Skips the five characters of "file=" and strips quotes, so file="ui.json"
					// gives ui.json. If the word is given more than once, the last one counts.
					File = Arg.Mid(5).TrimQuotes();
				}
			}
			const FString Json = FWidgetAutomation::DumpWidgetTreeJson(true);
			if (File.IsEmpty())
			{
				Ar.Log(Json);
			}
			else if (WriteTextFile(File, Json))
			{
				Ar.Logf(TEXT("UI.DumpWidgets: written to %s"), *File);
			}
			else
			{
				UE_LOG(LogWidgetAutomation, Warning, TEXT("UI.DumpWidgets: %s could not be written"), *File);
			}
		}));

	// "<Command> <name> ..." with the rest of the words handed on.
	void RegisterNamed(const TCHAR* Command, const TCHAR* Help, TFunction<bool(const FString& Name, const TArray<FString>& Rest)> Run)
	{
		// Command is captured as a pointer, so it has to outlive the registered command; the
		// callers pass literals.
		IConsoleManager::Get().RegisterConsoleCommand(Command, Help,
			FConsoleCommandWithWorldArgsAndOutputDeviceDelegate::CreateLambda([Command, Run](const TArray<FString>& Args, UWorld*, FOutputDevice& Ar) {
				if (Args.Num() == 0)
				{
					Ar.Logf(TEXT("%s: give a widget name"), Command);
					return;
				}
				// Args is const, so the name is taken off a copy: the words OK, right and double
				// give the name OK and leave right and double for Run.
				TArray<FString> Rest(Args);
				const FString Name = Rest[0].TrimQuotes();
				Rest.RemoveAt(0);
				Report(Ar, Run(Name, Rest), Command, Name);
			}));
	}

	// Its constructor does the registering; the one static instance below makes that happen at
	// static initialisation.
	struct FCommands
	{
		FCommands()
		{
			RegisterNamed(TEXT("UI.Click"), TEXT("UI.Click <name> [right|middle] [double]: a click at the widget's centre"),
				[](const FString& Name, const TArray<FString>& Rest) {
					FKey Button = EKeys::LeftMouseButton;
					bool bDouble = false;
					for (const FString& Word : Rest)
					{
						bDouble |= Word.Equals(TEXT("double"), ESearchCase::IgnoreCase);
						// ButtonOf would read "double" as the left button and undo a "right" given
						// before it. Kept apart, the words may come in either order.
						if (!Word.Equals(TEXT("double"), ESearchCase::IgnoreCase))
						{
							Button = ButtonOf(Word);
						}
					}
					// The check stands first, so nothing is sent to a widget that is covered or
					// has moved.
					return UnderThePointer(Name, TEXT("UI.Click")) && FWidgetAutomation::Click(Name, Button, bDouble);
				});
			RegisterNamed(TEXT("UI.Press"), TEXT("UI.Press <name> [left|right|middle]: a mouse button pressed at the widget's centre"),
				[](const FString& Name, const TArray<FString>& Rest) { return UnderThePointer(Name, TEXT("UI.Press")) && FWidgetAutomation::Press(Name, ButtonOf(Rest.Num() > 0 ? Rest[0] : FString())); });
			RegisterNamed(TEXT("UI.Release"), TEXT("UI.Release <name> [left|right|middle]: a mouse button released at the widget's centre"),
				[](const FString& Name, const TArray<FString>& Rest) { return UnderThePointer(Name, TEXT("UI.Release")) && FWidgetAutomation::Release(Name, ButtonOf(Rest.Num() > 0 ? Rest[0] : FString())); });
			// The cover check is left out here, so done says only that the cursor was moved to the
			// widget's place, even with another widget drawn over it.
			RegisterNamed(TEXT("UI.Hover"), TEXT("UI.Hover <name>: the cursor moved onto the widget"),
				[](const FString& Name, const TArray<FString>&) { return FWidgetAutomation::Hover(Name); });
			RegisterNamed(TEXT("UI.Wheel"), TEXT("UI.Wheel <name> <steps>: the mouse wheel turned over the widget"),
				[](const FString& Name, const TArray<FString>& Rest) {
					// Atof turns a word that is no number into 0, which would be reported as done
					// without turning anything; IsNumeric keeps such words out.
					return Rest.Num() > 0 && Rest[0].IsNumeric() && UnderThePointer(Name, TEXT("UI.Wheel")) && FWidgetAutomation::Wheel(Name, FCString::Atof(*Rest[0]));
				});
			// The words are joined again with one space between them. Typing goes by focus and not
			// by the pointer, so a widget drawn over the field does not matter.
			RegisterNamed(TEXT("UI.Type"), TEXT("UI.Type <name> <text...>: the widget focused and the text typed"),
				[](const FString& Name, const TArray<FString>& Rest) { return FWidgetAutomation::Type(Name, FString::Join(Rest, TEXT(" ")).TrimQuotes()); });
			RegisterNamed(TEXT("UI.Key"), TEXT("UI.Key <name|-> <key>: a key pressed and released on the widget (the focused one for -)"),
				[](const FString& Name, const TArray<FString>& Rest) {
					// The dash becomes an empty name, which PressKey takes as leaving the focus
					// where it is.
					return Rest.Num() > 0 && FWidgetAutomation::PressKey(Name == TEXT("-") ? FString() : Name, FKey(*Rest[0]));
				});
			RegisterNamed(TEXT("UI.DropFiles"), TEXT("UI.DropFiles <name> <path> [path...]: files dropped from the desktop onto the widget"),
				[](const FString& Name, const TArray<FString>& Rest) {
					TArray<FString> Files;
					for (const FString& Path : Rest)
					{
						Files.Add(Path.TrimQuotes());
					}
					return Files.Num() > 0 && UnderThePointer(Name, TEXT("UI.DropFiles")) && FWidgetAutomation::DropFiles(Name, Files);
				});
		}
	};
	FCommands GCommands;
}

// Without an application the result is still a valid object with an empty window list. All visible
// top level windows are dumped, while FindWidget searches only the interactive ones, so a dump can
// hold widgets that the actions do not find.
TSharedRef<FJsonObject> FWidgetAutomation::DumpWidgetTree()
{
	Relayout();
	TArray<TSharedPtr<FJsonValue>> Windows;
	if (FSlateApplication::IsInitialized())
	{
		for (const TSharedRef<SWindow>& Window : FSlateApplication::Get().GetTopLevelWindows())
		{
			if (Window->IsVisible())
			{
				Windows.Add(MakeShared<FJsonValueObject>(DumpNode(Window, 0)));
			}
		}
	}
	TSharedRef<FJsonObject> Root = MakeShared<FJsonObject>();
	Root->SetArrayField(TEXT("windows"), Windows);
	return Root;
}

FString FWidgetAutomation::DumpWidgetTreeJson(bool bPretty)
{
	FString Out;
	if (bPretty)
	{
		FJsonSerializer::Serialize(DumpWidgetTree(), TJsonWriterFactory<TCHAR, TPrettyJsonPrintPolicy<TCHAR>>::Create(&Out));
	}
	else
	{
		FJsonSerializer::Serialize(DumpWidgetTree(), TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>::Create(&Out));
	}
	return Out;
}

TSharedPtr<SWidget> FWidgetAutomation::FindWidget(const FString& Name)
{
	// An empty name is refused because widgets with neither a source object nor a tag have an
	// empty name and would match.
	if (!FSlateApplication::IsInitialized() || Name.IsEmpty())
	{
		return nullptr;
	}
	// Brings positions up to date with changes made since the last frame. Whether a widget counts
	// as shown still depends on the latest paint, so one just added is found only after its window
	// has been painted.
	Relayout();
	for (const TSharedRef<SWindow>& Window : FSlateApplication::Get().GetInteractiveTopLevelWindows())
	{
		// Each window is measured against its own last paint frame, as windows need not be painted
		// together.
		if (TSharedPtr<SWidget> Found = FindIn(Window, Name, Window->GetLastPaintFrame(), 0))
		{
			return Found;
		}
	}
	return nullptr;
}

bool FWidgetAutomation::GetWidgetCentre(const FString& Name, FVector2D& OutScreenPosition)
{
	const TSharedPtr<SWidget> Widget = FindWidget(Name);
	if (!Widget)
	{
		return false;
	}
	// The coordinates are fractions of the widget's size, so (0.5, 0.5) is its middle, with its
	// transform taken into account.
	OutScreenPosition = Widget->GetPaintSpaceGeometry().GetAbsolutePositionAtCoordinates(FVector2D(0.5, 0.5));
	// The output has been written even when this gives false, so callers must go by the result.
	return !OutScreenPosition.ContainsNaN();
}

bool FWidgetAutomation::Hover(const FString& Name)
{
	FVector2D At;
	if (!Locate(Name, TEXT("UI.Hover"), At))
	{
		return false;
	}
	FSlateApplication::Get().ProcessMouseMoveEvent(PointerAt(At));
	return true;
}

// The move comes first so that the widget is hovered when the button goes down, as with a real
// mouse. The button stays down until a Release.
bool FWidgetAutomation::Press(const FString& Name, const FKey& Button)
{
	FVector2D At;
	if (!Locate(Name, TEXT("UI.Press"), At))
	{
		return false;
	}
	FSlateApplication& App = FSlateApplication::Get();
	App.ProcessMouseMoveEvent(PointerAt(At));
	App.ProcessMouseButtonDownEvent(PointerAt(At, Button));
	return true;
}

// Moves to the named widget before letting go, so a Press on one widget and a Release on another
// make a drag between them.
bool FWidgetAutomation::Release(const FString& Name, const FKey& Button)
{
	FVector2D At;
	if (!Locate(Name, TEXT("UI.Release"), At))
	{
		return false;
	}
	FSlateApplication& App = FSlateApplication::Get();
	App.ProcessMouseMoveEvent(PointerAt(At));
	App.ProcessMouseButtonUpEvent(PointerAt(At, Button));
	return true;
}

// The position is worked out once, so the release goes to the same point even if the press changed
// the layout.
bool FWidgetAutomation::Click(const FString& Name, const FKey& Button, bool bDoubleClick)
{
	FVector2D At;
	if (!Locate(Name, TEXT("UI.Click"), At))
	{
		return false;
	}
	FSlateApplication& App = FSlateApplication::Get();
	App.ProcessMouseMoveEvent(PointerAt(At));
	App.ProcessMouseButtonDownEvent(PointerAt(At, Button));
	App.ProcessMouseButtonUpEvent(PointerAt(At, Button));
	// The second press of a double click arrives as a double click event instead of another button
	// down, and has its own release.
	if (bDoubleClick)
	{
		App.ProcessMouseButtonDoubleClickEvent(PointerAt(At, Button));
		App.ProcessMouseButtonUpEvent(PointerAt(At, Button));
	}
	return true;
}

bool FWidgetAutomation::Wheel(const FString& Name, float Steps)
{
	FVector2D At;
	if (!FMath::IsFinite(Steps) || !Locate(Name, TEXT("UI.Wheel"), At))
	{
		return false;
	}
	FSlateApplication& App = FSlateApplication::Get();
	App.ProcessMouseMoveEvent(PointerAt(At));
	// Last and current position are the same, so the event carries a turn of the wheel but no
	// movement.
	App.ProcessMouseWheelOrGestureEvent(FPointerEvent(0, FPointerEvent::CursorPointerIndex, At, At, TSet<FKey>(), EKeys::MouseWheelAxis, Steps, App.GetModifierKeys()), nullptr);
	return true;
}

// Sends one character event per character and no key events, so handlers that wait for a key down
// see nothing; PressKey is the way to those. An empty text only moves the focus.
bool FWidgetAutomation::Type(const FString& Name, const FString& Text)
{
	const TSharedPtr<SWidget> Widget = FindWidget(Name);
	if (!Widget || !FSlateApplication::IsInitialized())
	{
		UE_LOG(LogWidgetAutomation, Warning, TEXT("UI.Type: no widget named \"%s\" is shown"), *Name);
		return false;
	}
	FSlateApplication& App = FSlateApplication::Get();
	App.SetKeyboardFocus(Widget, EFocusCause::SetDirectly);
	for (int32 i = 0; i < Text.Len(); ++i)
	{
		App.ProcessKeyCharEvent(FCharacterEvent(Text[i], App.GetModifierKeys(), 0, false));
	}
	return true;
}

bool FWidgetAutomation::PressKey(const FString& Name, const FKey& Key)
{
	// The console hands over whatever word it was given, so an unknown key name is stopped here,
	// before the focus has moved.
	if (!Key.IsValid() || !FSlateApplication::IsInitialized())
	{
		UE_LOG(LogWidgetAutomation, Warning, TEXT("UI.Key: %s is not a key"), *Key.ToString());
		return false;
	}
	FSlateApplication& App = FSlateApplication::Get();
	// With an empty name the keys go to whatever has the focus, and no lookup is made.
	if (!Name.IsEmpty())
	{
		const TSharedPtr<SWidget> Widget = FindWidget(Name);
		if (!Widget)
		{
			UE_LOG(LogWidgetAutomation, Warning, TEXT("UI.Key: no widget named \"%s\" is shown"), *Name);
			return false;
		}
		App.SetKeyboardFocus(Widget, EFocusCause::SetDirectly);
	}
	// Only key events are sent, no character event, so a letter key pressed this way does not go
	// through the character path that Type uses.
	App.ProcessKeyDownEvent(FKeyEvent(Key, App.GetModifierKeys(), 0, false));
	App.ProcessKeyUpEvent(FKeyEvent(Key, App.GetModifierKeys(), 0, false));
	return true;
}

// The drop happens at the widget's centre, without a mouse move before it.
bool FWidgetAutomation::DropFiles(const FString& Name, const TArray<FString>& Files)
{
	FVector2D At;
	if (Files.Num() == 0 || !Locate(Name, TEXT("UI.DropFiles"), At))
	{
		return false;
	}
	// Locate gives only a point, while the drop also needs the window, so the widget is looked up
	// once more.
	const TSharedPtr<SWidget> Widget = FindWidget(Name);
	const TSharedPtr<SWindow> Window = Widget ? Widget->FindParentWindow() : nullptr;
	// Unlike the other actions, the result is the answer of the drop itself, so false can also
	// mean that the drop was not accepted.
	return Window && FSlateApplication::Get().ProcessExternalDrop(Window.ToSharedRef(), At, FExternalDragOperation::NewFiles(Files));
}
