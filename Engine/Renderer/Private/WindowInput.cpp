#include "WindowInput.h"

#include "CoreGlobals.h"
#include "Engine/Engine.h"
#include "Engine/GameViewportClient.h"
#include "Framework/Application/SlateApplication.h"
#include "GenericPlatform/GenericWindow.h"
#include "GLDevice.h"
#include "HAL/PlatformMisc.h"
#include "Input/DragAndDrop.h"
#include "InputCoreTypes.h"
#include "Misc/App.h"
#include "Widgets/SWindow.h"

#include <SDL2/SDL.h>

DEFINE_LOG_CATEGORY_STATIC(LogWindowInput, Log, All);

namespace
{
	struct FScancodeKey
	{
		SDL_Scancode Scancode;
		const TCHAR* Key;
	};
	// Keyboard keys by physical position, so that layouts do not move the controls.
	const FScancodeKey GScancodeKeys[] = {
		{SDL_SCANCODE_A, TEXT("A")}, {SDL_SCANCODE_B, TEXT("B")}, {SDL_SCANCODE_C, TEXT("C")}, {SDL_SCANCODE_D, TEXT("D")},
		{SDL_SCANCODE_E, TEXT("E")}, {SDL_SCANCODE_F, TEXT("F")}, {SDL_SCANCODE_G, TEXT("G")}, {SDL_SCANCODE_H, TEXT("H")},
		{SDL_SCANCODE_I, TEXT("I")}, {SDL_SCANCODE_J, TEXT("J")}, {SDL_SCANCODE_K, TEXT("K")}, {SDL_SCANCODE_L, TEXT("L")},
		{SDL_SCANCODE_M, TEXT("M")}, {SDL_SCANCODE_N, TEXT("N")}, {SDL_SCANCODE_O, TEXT("O")}, {SDL_SCANCODE_P, TEXT("P")},
		{SDL_SCANCODE_Q, TEXT("Q")}, {SDL_SCANCODE_R, TEXT("R")}, {SDL_SCANCODE_S, TEXT("S")}, {SDL_SCANCODE_T, TEXT("T")},
		{SDL_SCANCODE_U, TEXT("U")}, {SDL_SCANCODE_V, TEXT("V")}, {SDL_SCANCODE_W, TEXT("W")}, {SDL_SCANCODE_X, TEXT("X")},
		{SDL_SCANCODE_Y, TEXT("Y")}, {SDL_SCANCODE_Z, TEXT("Z")},
		{SDL_SCANCODE_1, TEXT("One")}, {SDL_SCANCODE_2, TEXT("Two")}, {SDL_SCANCODE_3, TEXT("Three")}, {SDL_SCANCODE_4, TEXT("Four")},
		{SDL_SCANCODE_5, TEXT("Five")}, {SDL_SCANCODE_6, TEXT("Six")}, {SDL_SCANCODE_7, TEXT("Seven")}, {SDL_SCANCODE_8, TEXT("Eight")},
		{SDL_SCANCODE_9, TEXT("Nine")}, {SDL_SCANCODE_0, TEXT("Zero")},
		{SDL_SCANCODE_RETURN, TEXT("Enter")}, {SDL_SCANCODE_ESCAPE, TEXT("Escape")}, {SDL_SCANCODE_BACKSPACE, TEXT("BackSpace")},
		{SDL_SCANCODE_TAB, TEXT("Tab")}, {SDL_SCANCODE_SPACE, TEXT("SpaceBar")}, {SDL_SCANCODE_MINUS, TEXT("Hyphen")},
		{SDL_SCANCODE_EQUALS, TEXT("Equals")}, {SDL_SCANCODE_LEFTBRACKET, TEXT("LeftBracket")}, {SDL_SCANCODE_RIGHTBRACKET, TEXT("RightBracket")},
		{SDL_SCANCODE_BACKSLASH, TEXT("Backslash")}, {SDL_SCANCODE_SEMICOLON, TEXT("Semicolon")}, {SDL_SCANCODE_APOSTROPHE, TEXT("Apostrophe")},
		{SDL_SCANCODE_GRAVE, TEXT("Tilde")}, {SDL_SCANCODE_COMMA, TEXT("Comma")}, {SDL_SCANCODE_PERIOD, TEXT("Period")},
		{SDL_SCANCODE_SLASH, TEXT("Slash")}, {SDL_SCANCODE_CAPSLOCK, TEXT("CapsLock")},
		{SDL_SCANCODE_F1, TEXT("F1")}, {SDL_SCANCODE_F2, TEXT("F2")}, {SDL_SCANCODE_F3, TEXT("F3")}, {SDL_SCANCODE_F4, TEXT("F4")},
		{SDL_SCANCODE_F5, TEXT("F5")}, {SDL_SCANCODE_F6, TEXT("F6")}, {SDL_SCANCODE_F7, TEXT("F7")}, {SDL_SCANCODE_F8, TEXT("F8")},
		{SDL_SCANCODE_F9, TEXT("F9")}, {SDL_SCANCODE_F10, TEXT("F10")}, {SDL_SCANCODE_F11, TEXT("F11")}, {SDL_SCANCODE_F12, TEXT("F12")},
		{SDL_SCANCODE_SCROLLLOCK, TEXT("ScrollLock")}, {SDL_SCANCODE_PAUSE, TEXT("Pause")}, {SDL_SCANCODE_INSERT, TEXT("Insert")},
		{SDL_SCANCODE_HOME, TEXT("Home")}, {SDL_SCANCODE_PAGEUP, TEXT("PageUp")}, {SDL_SCANCODE_DELETE, TEXT("Delete")},
		{SDL_SCANCODE_END, TEXT("End")}, {SDL_SCANCODE_PAGEDOWN, TEXT("PageDown")}, {SDL_SCANCODE_RIGHT, TEXT("Right")},
		{SDL_SCANCODE_LEFT, TEXT("Left")}, {SDL_SCANCODE_DOWN, TEXT("Down")}, {SDL_SCANCODE_UP, TEXT("Up")},
		{SDL_SCANCODE_NUMLOCKCLEAR, TEXT("NumLock")}, {SDL_SCANCODE_KP_DIVIDE, TEXT("Divide")}, {SDL_SCANCODE_KP_MULTIPLY, TEXT("Multiply")},
		{SDL_SCANCODE_KP_MINUS, TEXT("Subtract")}, {SDL_SCANCODE_KP_PLUS, TEXT("Add")}, {SDL_SCANCODE_KP_ENTER, TEXT("Enter")},
		{SDL_SCANCODE_KP_1, TEXT("NumPadOne")}, {SDL_SCANCODE_KP_2, TEXT("NumPadTwo")}, {SDL_SCANCODE_KP_3, TEXT("NumPadThree")},
		{SDL_SCANCODE_KP_4, TEXT("NumPadFour")}, {SDL_SCANCODE_KP_5, TEXT("NumPadFive")}, {SDL_SCANCODE_KP_6, TEXT("NumPadSix")},
		{SDL_SCANCODE_KP_7, TEXT("NumPadSeven")}, {SDL_SCANCODE_KP_8, TEXT("NumPadEight")}, {SDL_SCANCODE_KP_9, TEXT("NumPadNine")},
		{SDL_SCANCODE_KP_0, TEXT("NumPadZero")}, {SDL_SCANCODE_KP_PERIOD, TEXT("Decimal")},
		{SDL_SCANCODE_LCTRL, TEXT("LeftControl")}, {SDL_SCANCODE_LSHIFT, TEXT("LeftShift")}, {SDL_SCANCODE_LALT, TEXT("LeftAlt")},
		{SDL_SCANCODE_LGUI, TEXT("LeftCommand")}, {SDL_SCANCODE_RCTRL, TEXT("RightControl")}, {SDL_SCANCODE_RSHIFT, TEXT("RightShift")},
		{SDL_SCANCODE_RALT, TEXT("RightAlt")}, {SDL_SCANCODE_RGUI, TEXT("RightCommand")},
	};

	FKey MouseButtonKey(uint8 Button)
	{
		switch (Button)
		{
		case SDL_BUTTON_LEFT: return EKeys::LeftMouseButton;
		case SDL_BUTTON_RIGHT: return EKeys::RightMouseButton;
		case SDL_BUTTON_MIDDLE: return EKeys::MiddleMouseButton;
		case SDL_BUTTON_X1: return EKeys::ThumbMouseButton;
		case SDL_BUTTON_X2: return EKeys::ThumbMouseButton2;
		default: return EKeys::Invalid;
		}
	}

	UGameViewportClient* Viewport()
	{
		return GEngine ? GEngine->GameViewport : nullptr;
	}

	FSlateApplication* Slate()
	{
		return FSlateApplication::IsInitialized() ? &FSlateApplication::Get() : nullptr;
	}

	// What the desktop window was last made or seen as (one window per process).
	enum class EShownState : uint8
	{
		Normal,
		Minimized,
		Maximized,
	};
	EShownState GShown = EShownState::Normal;
	// The desktop's minimising took the application off the screen; its restoring brings it back (an
	// off-screen state set otherwise, by a script, is left to whoever set it).
	bool GOffScreenByMinimize = false;

	void LeaveScreenForMinimize()
	{
		if (!FApp::IsOffScreen())
		{
			UE_LOG(LogWindowInput, Log, TEXT("The window was minimised: off screen at frame %llu"), static_cast<unsigned long long>(GFrameCounter.load()));
			GOffScreenByMinimize = true;
			FApp::SetOffScreen(true);
		}
	}

	void ReturnFromMinimize()
	{
		if (GOffScreenByMinimize)
		{
			UE_LOG(LogWindowInput, Log, TEXT("The window is shown again: on screen at frame %llu"), static_cast<unsigned long long>(GFrameCounter.load()));
			GOffScreenByMinimize = false;
			FApp::SetOffScreen(false);
		}
	}

	EShownState StateOf(const SWindow& Window)
	{
		return Window.IsWindowMinimized() ? EShownState::Minimized : (Window.IsWindowMaximized() ? EShownState::Maximized : EShownState::Normal);
	}

	// The SDL window as the viewport's window sees it on the desktop. A move asked of it is made at
	// the end of the event pump, after the window took the state the game asked for (a restore
	// before the move that follows it).
	class FSDLNativeWindow final : public FGenericWindow
	{
	public:
		explicit FSDLNativeWindow(SDL_Window* InWindow) : Window(InWindow) { RestoredSize = GetSize(); }

		SDL_Window* GetSDLWindow() const { return Window; }
		// The device's window is gone: every query answers for no window from now on.
		void Detach() { Window = nullptr; }

		FIntPoint GetPosition() const override
		{
			int X = 0;
			int Y = 0;
			if (Window)
			{
				SDL_GetWindowPosition(Window, &X, &Y);
			}
			return FIntPoint(X, Y);
		}
		FIntPoint GetSize() const override
		{
			int W = 0;
			int H = 0;
			if (Window)
			{
				SDL_GetWindowSize(Window, &W, &H);
			}
			return FIntPoint(W, H);
		}
		FIntPoint GetRestoredSize() const override { return GShown == EShownState::Normal ? GetSize() : RestoredSize; }
		void MoveWindowTo(int32 X, int32 Y) override { PendingMove = FIntPoint(X, Y); }
		bool HasOSWindowBorder() const override
		{
			return !Window || (SDL_GetWindowFlags(Window) & (SDL_WINDOW_BORDERLESS | SDL_WINDOW_FULLSCREEN)) == 0;
		}
		FIntPoint GetCursorPosition() const override
		{
			// The desktop's own answer, not the last event's: while the window moves under the cursor,
			// positions in events queued before the move are relative to where the window was.
			int X = 0;
			int Y = 0;
			SDL_GetGlobalMouseState(&X, &Y);
			return FIntPoint(X, Y);
		}

		// End of a pump: the size to restore to is the last one the window had in its normal state;
		// the move asked for is made.
		void Follow()
		{
			if (!Window)
			{
				return;
			}
			if (GShown == EShownState::Normal && (SDL_GetWindowFlags(Window) & SDL_WINDOW_FULLSCREEN) == 0)
			{
				RestoredSize = GetSize();
			}
			if (PendingMove.IsSet())
			{
				const FIntPoint To = PendingMove.GetValue();
				PendingMove.Reset();
				SDL_SetWindowPosition(Window, To.X, To.Y);
			}
		}

	private:
		SDL_Window* Window = nullptr;
		FIntPoint RestoredSize = FIntPoint(0, 0);
		TOptional<FIntPoint> PendingMove;
	};
	TSharedPtr<FSDLNativeWindow> GNativeWindow;

	// The game minimises, maximises and restores its window through the viewport's window, and
	// moves it through that window's platform window.
	void FollowViewportWindow(FGLDevice& Device, UGameViewportClient* Client)
	{
		const TSharedPtr<SWindow> Window = Client ? Client->GetWindow() : nullptr;
		if (!Window || Device.GetWindow() == nullptr)
		{
			return;
		}
		if (!GNativeWindow || GNativeWindow->GetSDLWindow() != Device.GetWindow())
		{
			if (GNativeWindow)
			{
				GNativeWindow->Detach();
			}
			GNativeWindow = MakeShared<FSDLNativeWindow>(Device.GetWindow());
		}
		if (Window->GetNativeWindow() != GNativeWindow)
		{
			Window->SetNativeWindow(GNativeWindow);
		}
		if (StateOf(*Window) != GShown)
		{
			GShown = StateOf(*Window);
			switch (GShown)
			{
			case EShownState::Minimized: SDL_MinimizeWindow(Device.GetWindow()); break;
			case EShownState::Maximized: SDL_MaximizeWindow(Device.GetWindow()); break;
			default: SDL_RestoreWindow(Device.GetWindow()); break;
			}
		}
		GNativeWindow->Follow();
	}

	// Keys the game was given a press of: their release reaches it too, wherever the focus went.
	TSet<FKey> GGameKeysDown;

	// Files dragged from the desktop, gathered until the drop completes.
	TArray<FString> GDroppedFiles;
	bool GDropInProgress = false;

	FString FromUTF8(const char* Text)
	{
		return Text ? FString(UTF8_TO_TCHAR(Text)) : FString();
	}

	// A drop from the desktop, at the cursor.
	void DeliverDrop(const TSharedRef<FExternalDragOperation>& Operation)
	{
		FSlateApplication* App = Slate();
		UGameViewportClient* Client = Viewport();
		const TSharedPtr<SWindow> Window = Client ? Client->GetWindow() : nullptr;
		if (!App || !Window)
		{
			return;
		}
		App->ProcessExternalDrop(Window.ToSharedRef(), App->GetCursorPos(), Operation);
	}

	void HandleKey(const SDL_KeyboardEvent& Key, UGameViewportClient* Client)
	{
		const FKey EngineKey = KeyFromScancode(int32(Key.keysym.scancode));
		if (!EngineKey.IsValid())
		{
			return;
		}
		const bool bDown = Key.type == SDL_KEYDOWN;
		if (FSlateApplication* App = Slate())
		{
			const uint32 Character = Key.keysym.sym > 0 && Key.keysym.sym < 128 ? uint32(Key.keysym.sym) : 0;
			const FKeyEvent Event(EngineKey, App->GetModifierKeys(), 0, Key.repeat != 0, Character, uint32(Key.keysym.sym));
			const bool bTaken = bDown ? App->ProcessKeyDownEvent(Event) : App->ProcessKeyUpEvent(Event);
			if (bTaken && (bDown || !GGameKeysDown.Contains(EngineKey)))
			{
				return;
			}
		}
		if (Client)
		{
			const EInputEvent Type = bDown ? (Key.repeat ? IE_Repeat : IE_Pressed) : IE_Released;
			if (bDown)
			{
				GGameKeysDown.Add(EngineKey);
			}
			else
			{
				GGameKeysDown.Remove(EngineKey);
			}
			Client->InputKey(EngineKey, Type, Type == IE_Released ? 0.f : 1.f);
		}
	}

	// Typed text reaches the focused widget one character at a time.
	void HandleText(const char* Text)
	{
		FSlateApplication* App = Slate();
		if (!App)
		{
			return;
		}
		const FString Typed = FromUTF8(Text);
		for (int32 i = 0; i < Typed.Len(); ++i)
		{
			App->ProcessKeyCharEvent(FCharacterEvent(Typed[i], App->GetModifierKeys(), 0, false));
		}
	}
}

FKey KeyFromScancode(int32 Scancode)
{
	for (const FScancodeKey& Entry : GScancodeKeys)
	{
		if (int32(Entry.Scancode) == Scancode)
		{
			return FKey(Entry.Key);
		}
	}
	return EKeys::Invalid;
}

void PumpWindowEvents(FGLDevice& Device)
{
	const float Frame = 1.f / 60.f;
	if (FSlateApplication::IsInitialized() && FSlateApplication::Get().TakePendingInputDiscard())
	{
		// What the window got while the game waited on another program's window.
		SDL_PumpEvents();
		SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);
		SDL_FlushEvents(SDL_FINGERDOWN, SDL_MULTIGESTURE);
	}
	SDL_Event Event;
	while (SDL_PollEvent(&Event))
	{
		UGameViewportClient* Client = Viewport();
		switch (Event.type)
		{
		case SDL_QUIT:
			// The game may keep its window open (it asks the user first, for example).
			if (Client == nullptr)
			{
				RequestEngineExit(TEXT("The window was closed"));
			}
			else if (Client->WindowCloseRequested())
			{
				Client->CloseRequested();
			}
			break;
		case SDL_WINDOWEVENT:
		{
			const TSharedPtr<SWindow> Window = Client ? Client->GetWindow() : nullptr;
			switch (Event.window.event)
			{
			case SDL_WINDOWEVENT_EXPOSED:
			case SDL_WINDOWEVENT_SHOWN:
				Device.LosePicture();
				break;
			case SDL_WINDOWEVENT_SIZE_CHANGED:
				Device.LosePicture();
				if (Client)
				{
					const FIntPoint Size = Device.GetWindowSize();
					Client->SetViewportSize(FVector2D(Size.X, Size.Y));
				}
				break;
			case SDL_WINDOWEVENT_LEAVE:
				if (Client)
				{
					FVector2D Position;
					Client->GetMousePosition(Position);
					Client->SetMousePosition(Position, false);
				}
				break;
			// The desktop minimised, maximised or restored the window: the viewport's window follows,
			// and a minimised window takes the application off the screen until it is shown again.
			case SDL_WINDOWEVENT_MINIMIZED:
				GShown = EShownState::Minimized;
				if (Window)
				{
					Window->Minimize();
				}
				LeaveScreenForMinimize();
				break;
			case SDL_WINDOWEVENT_MAXIMIZED:
				Device.LosePicture();
				GShown = EShownState::Maximized;
				if (Window)
				{
					Window->Maximize();
				}
				ReturnFromMinimize();
				break;
			case SDL_WINDOWEVENT_RESTORED:
				Device.LosePicture();
				GShown = EShownState::Normal;
				if (Window)
				{
					Window->Restore();
				}
				ReturnFromMinimize();
				break;
			default:
				break;
			}
			break;
		}
		case SDL_KEYDOWN:
		case SDL_KEYUP:
			HandleKey(Event.key, Client);
			break;
		case SDL_TEXTINPUT:
			HandleText(Event.text.text);
			break;
		case SDL_MOUSEMOTION:
		{
			const FVector2D Position(Event.motion.x, Event.motion.y);
			if (FSlateApplication* App = Slate(); App && App->ProcessMouseMoveEvent(FPointerEvent(0, Position)))
			{
				break;
			}
			if (Client)
			{
				Client->SetMousePosition(Position, true);
				// Screen Y grows downwards; the engine's mouse Y axis grows upwards.
				if (Event.motion.xrel != 0)
				{
					Client->InputAxis(EKeys::MouseX, float(Event.motion.xrel), Frame);
				}
				if (Event.motion.yrel != 0)
				{
					Client->InputAxis(EKeys::MouseY, -float(Event.motion.yrel), Frame);
				}
			}
			break;
		}
		case SDL_MOUSEBUTTONDOWN:
		case SDL_MOUSEBUTTONUP:
		{
			const FKey Key = MouseButtonKey(Event.button.button);
			if (!Key.IsValid())
			{
				break;
			}
			const FVector2D Position(Event.button.x, Event.button.y);
			const bool bDown = Event.type == SDL_MOUSEBUTTONDOWN;
			if (FSlateApplication* App = Slate())
			{
				const FPointerEvent Pointer(0, Position, Key);
				// A second press in quick succession is a double click.
				const bool bTaken = bDown ? (Event.button.clicks >= 2 ? App->ProcessMouseButtonDoubleClickEvent(Pointer) : App->ProcessMouseButtonDownEvent(Pointer))
										  : App->ProcessMouseButtonUpEvent(Pointer);
				if (bTaken)
				{
					break;
				}
			}
			if (Client)
			{
				Client->SetMousePosition(Position, true);
				Client->InputKey(Key, bDown ? IE_Pressed : IE_Released, bDown ? 1.f : 0.f);
			}
			break;
		}
		case SDL_MOUSEWHEEL:
		{
			if (Event.wheel.y == 0)
			{
				break;
			}
			const float Steps = float(Event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -Event.wheel.y : Event.wheel.y);
			if (FSlateApplication* App = Slate())
			{
				const FVector2D At = App->GetCursorPos();
				const FPointerEvent Wheel(0, FPointerEvent::CursorPointerIndex, At, At, TSet<FKey>(), EKeys::MouseWheelAxis, Steps, App->GetModifierKeys());
				if (App->ProcessMouseWheelOrGestureEvent(Wheel, nullptr))
				{
					break;
				}
			}
			if (Client)
			{
				const FKey Step = Steps > 0.f ? EKeys::MouseScrollUp : EKeys::MouseScrollDown;
				Client->InputKey(Step, IE_Pressed, 1.f);
				Client->InputKey(Step, IE_Released, 0.f);
				Client->InputAxis(EKeys::MouseWheelAxis, Steps, Frame);
			}
			break;
		}
		case SDL_DROPBEGIN:
			GDroppedFiles.Reset();
			GDropInProgress = true;
			break;
		case SDL_DROPFILE:
			GDroppedFiles.Add(FromUTF8(Event.drop.file));
			SDL_free(Event.drop.file);
			// Without a begin event each file is a drop of its own.
			if (!GDropInProgress)
			{
				DeliverDrop(FExternalDragOperation::NewFiles(GDroppedFiles));
				GDroppedFiles.Reset();
			}
			break;
		case SDL_DROPTEXT:
		{
			const FString Text = FromUTF8(Event.drop.file);
			SDL_free(Event.drop.file);
			DeliverDrop(FExternalDragOperation::NewText(Text));
			break;
		}
		case SDL_DROPCOMPLETE:
			GDropInProgress = false;
			if (GDroppedFiles.Num() > 0)
			{
				DeliverDrop(FExternalDragOperation::NewFiles(GDroppedFiles));
			}
			GDroppedFiles.Reset();
			break;
		default:
			break;
		}
	}
	FollowViewportWindow(Device, Viewport());
}

void ForgetWindowState()
{
	if (GNativeWindow)
	{
		GNativeWindow->Detach();
		const UGameViewportClient* Client = Viewport();
		const TSharedPtr<SWindow> Window = Client ? Client->GetWindow() : nullptr;
		if (Window && Window->GetNativeWindow() == GNativeWindow)
		{
			Window->SetNativeWindow(nullptr);
		}
		GNativeWindow.Reset();
	}
	GShown = EShownState::Normal;
	if (GOffScreenByMinimize)
	{
		UE_LOG(LogWindowInput, Log, TEXT("The minimised window is gone: on screen again"));
		GOffScreenByMinimize = false;
		FApp::SetOffScreen(false);
	}
}
