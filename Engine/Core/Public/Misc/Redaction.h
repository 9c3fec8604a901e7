// What log lines, error texts and notices may show of text that can carry a secret (addresses,
// error texts of the network, request and answer bodies, headers): the engine's face of the one
// credential filter (Plain/CredentialRedaction.h), which programs without the engine share.
#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"

struct CORE_API FRedaction
{
	// The address without its user information and with the values of its secret-bearing query
	// and fragment parameters (token, key, signature, password, X-Amz-Credential, ...) hidden.
	static FString Address(const FString& Url);
	// The text with the secrets in it hidden: every address in it as Address does, the values of
	// secret names ("token=...", "\"password\": ...", "Authorization: Bearer ...") and bearer
	// credentials.
	static FString Text(const FString& Text);
	// Whether a field, parameter or header of this name carries a secret.
	static bool IsSecretName(const FString& Name);
};
