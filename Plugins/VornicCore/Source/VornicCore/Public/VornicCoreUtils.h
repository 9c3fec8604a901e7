// Pass-phrase cipher of short texts (stored secrets of the settings database).
#pragma once

#include "CoreMinimal.h"

class VORNICCORE_API FVornicCoreUtils
{
public:
	// Upper-case hexadecimal cipher text of Text (UTF-8) under PassPhrase; empty when either is empty.
	static FString Encrypt(FString Text, FString PassPhrase);
	// The plain text, or empty when the cipher text is malformed or the pass phrase is wrong.
	static FString Decrypt(FString CipherText, FString PassPhrase);
};
