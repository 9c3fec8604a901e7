// Helpers of the online services used across the viewer: telling network locations from local
// files, resolving a reference against the document that holds it, percent-encoding links, and
// the reversible cipher of the remembered password.
#pragma once

#include "CoreMinimal.h"

class ONLINESUBSYSTEMVORNIC_API FOnlineSubsystemVornicUtils
{
public:
	// Hexadecimal cipher text of the UTF-8 text under a key (AES-256 over a key derived from the
	// key's MD5); empty when either is empty. Decrypt gives the text back, or empty for a wrong
	// key, odd or damaged hexadecimal text, or text Encrypt did not make.
	static FString Encrypt(const FString& PlainText, const FString& Key);
	static FString Decrypt(const FString& CipherText, const FString& Key);

	// True when Url starts with "http" (any case), is relative, or names no existing file.
	static bool IsNetUrl(const FString& Url);
	// As above, but a relative path is looked up in the folder of BaseUrl (may be null): it is a
	// file when BaseUrl is a local path and the file exists beside it.
	static bool IsNetUrl(const FString& Url, const FString* BaseUrl);
	// The three-argument form without a base.
	static FString ResolveUrl(const FString& Url, bool& bOutIsNetUrl);
	// A link comes back encoded (a bare name joined to the folder of a base link); a local path is
	// joined to the base's folder when relative, with "/" separators.
	static FString ResolveUrl(const FString& Url, bool& bOutIsNetUrl, const FString* BaseUrl);
	// Url with everything after its host percent-encoded; the scheme and host are kept.
	static FString EncodeUrl(const FString& Url);
	// The UTF-8 bytes of Text, each kept or written as "%XX": letters, digits, "-._~", the
	// delimiters "!#$&'()*+,/:;=?@[]" and "%" stay; controls, space, '"', "<>\^`{|}" and bytes from
	// 0x7F on are encoded.
	static FString ToPercentEncoded(const TCHAR* Text);

	// The host of a location: after "://" (or from the start without one) up to the first "/",
	// ":", "?" or "#".
	static FString HostOf(const FString& Url);
};
