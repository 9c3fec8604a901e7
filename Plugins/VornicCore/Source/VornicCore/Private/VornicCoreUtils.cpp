#include "VornicCoreUtils.h"

#include "Containers/StringConv.h"
#include "Misc/AES.h"
#include "Misc/LimitSetting.h"
#include "Misc/SecureHash.h"

#include <array>
#include <cstring>
#include <string>

namespace
{
// Appended before enciphering and looked for after deciphering; a wrong key does not reproduce it.
constexpr char EndMarker[] = "~#vC9$";
constexpr int32 EndMarkerLen = 6;

// The fixed byte substitution applied before enciphering: an affine map modulo 256 (the factor is
// odd, so the map is a permutation).
struct FSubstitution
{
	std::array<uint8, 256> Forward{};
	std::array<uint8, 256> Inverse{};

	FSubstitution()
	{
		for (int32 Value = 0; Value < 256; ++Value)
		{
			const uint8 Mapped = static_cast<uint8>((Value * 167 + 91) & 0xFF);
			Forward[Value] = Mapped;
			Inverse[Mapped] = static_cast<uint8>(Value);
		}
	}
};

const FSubstitution& Substitution()
{
	static const FSubstitution Table;
	return Table;
}

// The lower-case hexadecimal MD5 of the pass phrase narrowed to 8 bits per unit: 32 ASCII key bytes.
std::string DeriveKey(const FString& PassPhrase)
{
	const FString Digest = FMD5::HashAnsiString(*PassPhrase);
	return std::string(FTCHARToUTF8(*Digest).Get());
}
} // namespace

FString FVornicCoreUtils::Encrypt(FString Text, FString PassPhrase)
{
	if (Text.IsEmpty() || PassPhrase.IsEmpty())
	{
		return FString();
	}
	std::string Plain(FTCHARToUTF8(*Text).Get());
	Plain.append(EndMarker, EndMarkerLen);
	const std::string Key = DeriveKey(PassPhrase);
	if (Key.size() != FAES::FAESKey::KeySize)
	{
		return FString();
	}

	const size_t Length = Plain.size();
	const size_t BufferSize = FAES::AESBlockSize * (Length / FAES::AESBlockSize + 1);
	TArray<uint8> Buffer;
	Buffer.SetNumZeroed(static_cast<int32>(BufferSize));
	const FSubstitution& Table = Substitution();
	for (size_t Index = 0; Index < Length; ++Index)
	{
		Buffer[static_cast<int32>(Index)] = Table.Forward[static_cast<uint8>(Plain[Index])];
	}
	if (!FAES::EncryptData(Buffer.GetData(), BufferSize, Key.c_str()))
	{
		return FString();
	}
	return FString::FromHexBlob(Buffer.GetData(), static_cast<uint32>(BufferSize));
}

namespace VornicCoreUtilsLimits
{
	// Stored secrets are short; a huge text is refused rather than allocated (Engine.ini [VornicSecrets]).
	const TLimitSetting<int32> MaxCipherTextChars(TEXT("VornicSecrets"), TEXT("MaxCipherTextChars"), 1 << 20, 2);
}

FString FVornicCoreUtils::Decrypt(FString CipherText, FString PassPhrase)
{
	if (CipherText.IsEmpty() || PassPhrase.IsEmpty() || (CipherText.Len() % 2) != 0 || CipherText.Len() > VornicCoreUtilsLimits::MaxCipherTextChars.Get())
	{
		return FString();
	}
	const std::string Key = DeriveKey(PassPhrase);
	if (Key.size() != FAES::FAESKey::KeySize)
	{
		return FString();
	}
	const int32 ByteCount = CipherText.Len() / 2;
	const int32 Padded = ((ByteCount + FAES::AESBlockSize - 1) / FAES::AESBlockSize) * FAES::AESBlockSize;
	TArray<uint8> Buffer;
	Buffer.SetNumZeroed(Padded);
	// A character that is not a hexadecimal digit makes the whole text unreadable.
	if (!FString::ToHexBlob(CipherText, Buffer.GetData(), static_cast<uint32>(ByteCount)))
	{
		return FString();
	}
	if (!FAES::DecryptData(Buffer.GetData(), static_cast<uint64>(Padded), Key.c_str()))
	{
		return FString();
	}
	const FSubstitution& Table = Substitution();
	std::string Plain(static_cast<size_t>(Padded), '\0');
	for (int32 Index = 0; Index < Padded; ++Index)
	{
		Plain[static_cast<size_t>(Index)] = static_cast<char>(Table.Inverse[Buffer[Index]]);
	}
	const size_t MarkerAt = Plain.find(std::string(EndMarker, EndMarkerLen));
	if (MarkerAt == std::string::npos)
	{
		return FString();
	}
	Plain.resize(MarkerAt);
	if (Plain.find('\0') != std::string::npos)
	{
		// Bytes of a NUL cannot come from a text; treat as damaged.
		return FString();
	}
	return FString(FUTF8ToTCHAR(Plain.c_str()).Get());
}
