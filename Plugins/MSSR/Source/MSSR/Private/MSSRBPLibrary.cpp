// Snap records, socket names and their parameter tokens.
#include "MSSRBPLibrary.h"

#include "Components/StaticMeshComponent.h"

#include <charconv>
#include <string>

// Component tag that takes a component out of snapping where the settings' bUseNoSnapTag is on.
const FName UMSSRBPLibrary::NAME_NoSnap(TEXT("nosnap"));

FSnapSocket::FSnapSocket(UPrimitiveComponent* InComp, const FString& InName, const FString& InRest, const FTransform& InT, FName InFullName, int32 InIndex)
	: FSnapSocket(TWeakObjectPtr<UPrimitiveComponent>(InComp), InName, InRest, InT, InFullName, InIndex)
{
}

FSnapSocket::FSnapSocket(const TWeakObjectPtr<UPrimitiveComponent>& InComp, const FString& InName, const FString& InRest, const FTransform& InT, FName InFullName,
	int32 InIndex)
	: Name(InName)
	, Rest(InRest)
	, T(InT)
	, Comp(InComp)
	, FullName(InFullName)
	, bOpen(true)
	, Index(InIndex)
{
}

// Hashes the full name, the component and the index. Sockets that compare equal have to agree in
// all three, or a set would hold them twice.
uint32 GetTypeHash(const FSnapSocket& Socket)
{
	uint32 Hash = 0;
	Hash = HashCombine(Hash, GetTypeHash(Socket.FullName));
	Hash = HashCombine(Hash, GetTypeHash(Socket.Comp));
	return HashCombine(Hash, GetTypeHash(Socket.Index));
}

// Source and target are combined in order, so a link and its reverse generally hash differently.
uint32 GetTypeHash(const FSnapLink& Link)
{
	return HashCombine(HashCombine(0, GetTypeHash(Link.SourceSocket)), GetTypeHash(Link.TargetSocket));
}

FSnapSettings::FSnapSettings()
{
	SourceComponentClasses.Add(UStaticMeshComponent::StaticClass());
	TargetComponentClasses.Add(UStaticMeshComponent::StaticClass());
}

// Splits at the first underscore: "Door+_RZ45_A" gives "Door+" and "RZ45_A". Without one, the
// whole text is the name and the rest is empty. OutName must not be the string passed as
// SocketName, which is read again after OutName is written.
void UMSSRBPLibrary::SplitName(const FString& SocketName, FString& OutName, FString& OutRest)
{
	int32 At = INDEX_NONE;
	if (SocketName.FindChar(TEXT('_'), At))
	{
		OutName = SocketName.Left(At);
		OutRest = SocketName.Mid(At + 1);
	}
	else
	{
		OutName = SocketName;
		OutRest.Empty();
	}
}

// A trailing '+' or '-' is a polarity and not part of the compared name. "Door+" mates with
// "door-" (product -1) and with plain "Door" (product 0), but not with another "Door+" (product
// 1).
bool UMSSRBPLibrary::MatchName(const FString& A, const FString& B)
{
	const auto Polarity = [](const FString& Name) {
		const TCHAR Last = Name.Len() > 0 ? Name[Name.Len() - 1] : TEXT('\0');
		return Last == TEXT('+') ? 1 : Last == TEXT('-') ? -1 : 0;
	};
	const int32 PA = Polarity(A);
	const int32 PB = Polarity(B);
	const int32 LenA = A.Len() - (PA != 0 ? 1 : 0);
	const int32 LenB = B.Len() - (PB != 0 ? 1 : 0);
	// The whole names, a zero unit in them compared as any other.
	return LenA == LenB && A.Left(LenA).Equals(B.Left(LenB), ESearchCase::IgnoreCase) && PA * PB <= 0;
}

namespace
{
	// The single-precision value of the longest valid decimal prefix (0 when there is none).
	double LeadingFloat(const FString& Digits)
	{
		// Reading stops at the first character that does not fit, so "4.5.6" gives 4.5. A lone "-"
		// or a value out of a float's range gives 0.
		const std::string Text(TCHAR_TO_UTF8(*Digits));
		float Value = 0.0f;
		const std::from_chars_result Read = std::from_chars(Text.data(), Text.data() + Text.size(), Value, std::chars_format::general);
		return Read.ec == std::errc() ? double(Value) : 0.0;
	}

	// Checks the characters only, not their order: "1-2" passes and is then read as 1.
	bool IsNumberText(const FString& Text)
	{
		if (Text.IsEmpty())
		{
			return false;
		}
		for (const TCHAR C : Text)
		{
			if (!((C >= TEXT('0') && C <= TEXT('9')) || C == TEXT('.') || C == TEXT('-')))
			{
				return false;
			}
		}
		return true;
	}

	// A token "<Letter>[X|Y|Z]<number>": the axis component it names (0, 1, 2) and its value.
	bool AxisToken(const FString& Token, TCHAR Letter, int32& OutAxis, double& OutValue)
	{
		if (Token.Len() < 2 || Token[0] != Letter)
		{
			return false;
		}
		// Without an axis letter the value goes to component 0, so "R90" means the same as "RX90".
		int32 From = 1;
		OutAxis = 0;
		if (Token[1] == TEXT('X') || Token[1] == TEXT('Y') || Token[1] == TEXT('Z'))
		{
			OutAxis = Token[1] - TEXT('X');
			From = 2;
		}
		const FString Number = Token.Mid(From);
		if (!IsNumberText(Number))
		{
			return false;
		}
		OutValue = LeadingFloat(Number);
		return true;
	}
}

// Reads the tokens between underscores: "RZ45_A_S2" sets SnapAngles[2] to 45, bAttach, and
// SnapScale[0] to 2. Unknown and empty tokens are skipped, and a later token for the same axis
// wins. Params is not reset first, so values without a token keep what the caller put there.
bool UMSSRBPLibrary::SocketParams(const FString& Rest, FSnapParameters& Params)
{
	bool bAny = false;
	FString Remaining = Rest;
	for (bool bLast = false; !bLast;)
	{
		FString Token;
		int32 At = INDEX_NONE;
		if (Remaining.FindChar(TEXT('_'), At))
		{
			Token = Remaining.Left(At);
			Remaining.MidInline(At + 1);
		}
		else
		{
			Token = MoveTemp(Remaining);
			bLast = true;
		}
		// AxisToken compares with capitals only, so this is what lets "rz45" be read.
		Token.ToUpperInline();
		int32 Axis = 0;
		double Value = 0.0;
		if (AxisToken(Token, TEXT('R'), Axis, Value))
		{
			Params.SnapAngles[Axis] = Value;
			Params.bRotate = true;
			bAny = true;
		}
		else if (Token == TEXT("A"))
		{
			Params.bAttach = true;
			bAny = true;
		}
		else if (AxisToken(Token, TEXT('S'), Axis, Value))
		{
			Params.SnapScale[Axis] = Value;
			Params.bScale = true;
			bAny = true;
		}
	}
	return bAny;
}
