/*
 * Keeps the table that tells what a key is: its kind flags, its display name and its place in the
 * list. The table fills itself on first use from the key list macro, deriving flags and display
 * text from each name, and AddKey appends further keys later. The FKey methods defined here all
 * end in EKeys::GetKeyDetails, which looks the name up under the table's lock. Entries are not
 * removed or changed once added, so a returned details pointer can be read after the lock is
 * released.
 */
#include "InputCoreTypes.h"

#include "Misc/ScopeLock.h"
#include "HAL/CriticalSection.h"

#include <deque>

#define VORNIC_EKEYS_DEFINE(Name) const FKey EKeys::Name(TEXT(#Name));
VORNIC_EKEYS_LIST(VORNIC_EKEYS_DEFINE)
#undef VORNIC_EKEYS_DEFINE

const FKey EKeys::Invalid;

namespace
{
	struct FKeyTable
	{
		FCriticalSection Lock;
		// A deque keeps every entry at its address while keys are added, so details pointers stay valid.
		std::deque<FKeyDetails> Storage;
		TMap<FName, const FKeyDetails*> Details;
		// Keys in the order they were added, as GetAllKeys hands them out: listed keys first, then
		// those from AddKey.
		TArray<FKey> Order;
		bool bInitialized = false;
	};

	FKeyTable& GetTable()
	{
		static FKeyTable Table;
		return Table;
	}

	bool StartsWith(const FString& S, const TCHAR* Prefix) { return S.StartsWith(Prefix, ESearchCase::CaseSensitive); }
	bool EndsWith(const FString& S, const TCHAR* Suffix) { return S.EndsWith(Suffix, ESearchCase::CaseSensitive); }

	// The flags of a listed key follow from its name.
	uint32 FlagsForName(const FString& N)
	{
		using F = FKeyDetails;
		uint32 Flags = 0;
		if (N == TEXT("MouseX") || N == TEXT("MouseY") || N == TEXT("MouseWheelAxis"))
		{
			return F::Axis1D | F::MouseButton;
		}
		if (N == TEXT("Mouse2D"))
		{
			return F::Axis2D | F::MouseButton;
		}
		// The second ending is for ThumbMouseButton2, which the first one misses.
		if (EndsWith(N, TEXT("MouseButton")) || EndsWith(N, TEXT("MouseButton2")) || StartsWith(N, TEXT("MouseScroll")))
		{
			return F::MouseButton;
		}
		if (N == TEXT("LeftShift") || N == TEXT("RightShift") || N == TEXT("LeftControl") || N == TEXT("RightControl")
			|| N == TEXT("LeftAlt") || N == TEXT("RightAlt") || N == TEXT("LeftCommand") || N == TEXT("RightCommand"))
		{
			return F::ModifierKey;
		}
		if (StartsWith(N, TEXT("Touch")))
		{
			return F::Touch;
		}
		if (StartsWith(N, TEXT("Gesture_")))
		{
			return F::Gesture;
		}
		if (StartsWith(N, TEXT("Gamepad_")) || StartsWith(N, TEXT("MotionController_")) || StartsWith(N, TEXT("Virtual_")))
		{
			Flags |= F::GamepadKey;
			// The 2D, X, Y and Axis endings are tested before the button-axis names, so
			// MotionController_Left_Thumbstick_X becomes Axis1D. Gamepad_LeftStick_Up has none of
			// these endings and gets ButtonAxis; Gamepad_FaceButton_Left stays a plain GamepadKey.
			if (EndsWith(N, TEXT("2D")))
			{
				Flags |= F::Axis2D;
			}
			else if (EndsWith(N, TEXT("X")) || EndsWith(N, TEXT("Y")) || EndsWith(N, TEXT("Axis")))
			{
				Flags |= F::Axis1D;
			}
			else if (N.Contains(TEXT("Stick_")) || N == TEXT("Gamepad_LeftTrigger") || N == TEXT("Gamepad_RightTrigger"))
			{
				// Buttons that an axis crossing a threshold presses.
				Flags |= F::ButtonAxis;
			}
		}
		return Flags;
	}

	FString DisplayForName(const FString& N)
	{
		static const TCHAR* const Digits[] = {TEXT("Zero"), TEXT("One"), TEXT("Two"), TEXT("Three"), TEXT("Four"),
			TEXT("Five"), TEXT("Six"), TEXT("Seven"), TEXT("Eight"), TEXT("Nine")};
		// NumPadSeven gives "Num 7" and Seven gives "7"; these whole-name matches come before the
		// word splitting, which would give "Num Pad Seven".
		for (int32 I = 0; I < 10; ++I)
		{
			if (N == Digits[I])
			{
				return FString::Printf(TEXT("%d"), I);
			}
			if (N == FString(TEXT("NumPad")) + Digits[I])
			{
				return FString::Printf(TEXT("Num %d"), I);
			}
		}
		if (N == TEXT("Tilde"))
		{
			return TEXT("`");
		}
		// Words of a camel-case name become separate: "SpaceBar" -> "Space Bar", "Gamepad_LeftX" -> "Gamepad Left X".
		FString Out;
		for (int32 I = 0; I < N.Len(); ++I)
		{
			const TCHAR C = N[I];
			if (C == TCHAR('_'))
			{
				if (!Out.IsEmpty() && !Out.EndsWith(TEXT(" ")))
				{
					Out.AppendChar(TCHAR(' '));
				}
				continue;
			}
			const bool bUpper = C >= TCHAR('A') && C <= TCHAR('Z');
			const bool bDigit = C >= TCHAR('0') && C <= TCHAR('9');
			if ((bUpper || bDigit) && I > 0 && !Out.IsEmpty() && !Out.EndsWith(TEXT(" ")))
			{
				const TCHAR Prev = N[I - 1];
				const bool bPrevLower = Prev >= TCHAR('a') && Prev <= TCHAR('z');
				const bool bPrevDigit = Prev >= TCHAR('0') && Prev <= TCHAR('9');
				// A digit after a capital or another digit stays attached: F12 remains "F12",
				// while Touch10 becomes "Touch 10" with a single break before the 1.
				if (bPrevLower || (bUpper && bPrevDigit))
				{
					Out.AppendChar(TCHAR(' '));
				}
			}
			Out.AppendChar(C);
		}
		return Out;
	}

	// The caller holds Table.Lock and has made sure the name is new; a repeated name would appear
	// twice in Order while Details kept just the later entry.
	void AddLocked(FKeyTable& Table, const FKeyDetails& Details)
	{
		Table.Storage.push_back(Details);
		Table.Details.Add(Details.Key.GetFName(), &Table.Storage.back());
		Table.Order.Add(Details.Key);
	}

	FKeyTable& InitializedTable()
	{
		FKeyTable& Table = GetTable();
		// The lock covers both the test and the filling, so a second thread waits until the table
		// is complete. It is released on return, so callers lock again before reading.
		FScopeLock Guard(&Table.Lock);
		if (!Table.bInitialized)
		{
			Table.bInitialized = true;
#define VORNIC_EKEYS_ADD(Name) \
	AddLocked(Table, FKeyDetails(EKeys::Name, FText::FromString(DisplayForName(TEXT(#Name))), FlagsForName(TEXT(#Name))));
			VORNIC_EKEYS_LIST(VORNIC_EKEYS_ADD)
#undef VORNIC_EKEYS_ADD
		}
		return Table;
	}
}

void EKeys::Initialize()
{
	InitializedTable();
}

bool EKeys::AddKey(const FKeyDetails& KeyDetails)
{
	if (KeyDetails.Key.GetFName().IsNone())
	{
		return false;
	}
	// Filling the table first means a custom key cannot take a listed name such as SpaceBar.
	FKeyTable& Table = InitializedTable();
	// The lookup and the add share one lock, so of two threads adding the same name one gets
	// false.
	FScopeLock Guard(&Table.Lock);
	if (Table.Details.Contains(KeyDetails.Key.GetFName()))
	{
		return false;
	}
	AddLocked(Table, KeyDetails);
	return true;
}

void EKeys::GetAllKeys(TArray<FKey>& OutKeys)
{
	FKeyTable& Table = InitializedTable();
	FScopeLock Guard(&Table.Lock);
	OutKeys = Table.Order;
}

const FKeyDetails* EKeys::GetKeyDetails(const FKey& Key)
{
	if (Key.GetFName().IsNone())
	{
		return nullptr;
	}
	FKeyTable& Table = InitializedTable();
	FScopeLock Guard(&Table.Lock);
	const FKeyDetails* const* Found = Table.Details.Find(Key.GetFName());
	return Found ? *Found : nullptr;
}

FText EKeys::GetKeyDisplayName(const FKey& Key, bool bLongDisplayName)
{
	const FKeyDetails* Details = GetKeyDetails(Key);
	return Details ? Details->GetDisplayName(bLongDisplayName) : FText::FromName(Key.GetFName());
}

FKey EKeys::TouchKeyForIndex(int32 FingerIndex)
{
	static const FKey* const Touches[] = {&Touch1, &Touch2, &Touch3, &Touch4, &Touch5, &Touch6, &Touch7, &Touch8, &Touch9, &Touch10};
	return (FingerIndex >= 0 && FingerIndex < 10) ? *Touches[FingerIndex] : Invalid;
}

bool FKey::IsValid() const { return GetDetails() != nullptr; }
const FKeyDetails* FKey::GetDetails() const { return EKeys::GetKeyDetails(*this); }
FText FKey::GetDisplayName(bool bLongDisplayName) const { return EKeys::GetKeyDisplayName(*this, bLongDisplayName); }

// An unknown key answers false to each of these, so FKey::IsDigital is true for it.
#define VORNIC_FKEY_FLAG(Func) \
	bool FKey::Func() const \
	{ \
		const FKeyDetails* D = GetDetails(); \
		return D != nullptr && D->Func(); \
	}
VORNIC_FKEY_FLAG(IsModifierKey)
VORNIC_FKEY_FLAG(IsGamepadKey)
VORNIC_FKEY_FLAG(IsTouch)
VORNIC_FKEY_FLAG(IsMouseButton)
VORNIC_FKEY_FLAG(IsButtonAxis)
VORNIC_FKEY_FLAG(IsAxis1D)
VORNIC_FKEY_FLAG(IsAxis2D)
VORNIC_FKEY_FLAG(IsAxis3D)
VORNIC_FKEY_FLAG(IsGesture)
#undef VORNIC_FKEY_FLAG
