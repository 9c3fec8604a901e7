// Signing of object-store requests with AWS signature version 4 (header form), and single-request
// uploads and downloads of whole objects over libcurl. Plain C++; no engine types.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace S3Signer
{
	using FHeaderList = std::vector<std::pair<std::string, std::string>>;

	struct FCredentials
	{
		std::string AccessKeyId;
		std::string SecretAccessKey;
		// Temporary credentials carry a session token; empty otherwise.
		std::string SessionToken;
		std::string Region;
		std::string Service = "s3";
	};

	// One request to sign. Path is the plain (not yet encoded) absolute path, e.g. "/bucket/a b.txt";
	// Query holds plain names and values. Host is the Host header value (with ":port" when not the
	// scheme's default).
	struct FRequest
	{
		std::string Method = "GET";
		std::string Host;
		std::string Path = "/";
		FHeaderList Query;
		FHeaderList Headers;
		// Hex SHA-256 of the body, or "UNSIGNED-PAYLOAD".
		std::string PayloadHash;
	};

	std::string Sha256Hex(const std::string& Data);
	// Hex SHA-256 of a file's bytes; false when it cannot be read.
	bool Sha256HexOfFile(const std::string& Path, std::string& OutHex);
	std::string HmacSha256(const std::string& Key, const std::string& Data);
	std::string ToHex(const std::string& Bytes);
	// RFC 3986 encoding as the signature expects: unreserved characters stay, everything else is %XX
	// (upper-case); '/' stays when bKeepSlash.
	std::string UriEncode(const std::string& Text, bool bKeepSlash);
	// "YYYYMMDDTHHMMSSZ" of a UTC time.
	std::string AmzDate(int64_t UnixSeconds);

	std::string CanonicalRequest(const FRequest& Request);
	std::string StringToSign(const FRequest& Request, const FCredentials& Credentials, const std::string& AmzDateText);
	std::string SigningKey(const FCredentials& Credentials, const std::string& DateStamp);
	std::string Signature(const FRequest& Request, const FCredentials& Credentials, const std::string& AmzDateText);

	// Adds the host, x-amz-date, x-amz-content-sha256 (and x-amz-security-token) headers and the
	// Authorization header to the request.
	void Sign(FRequest& Request, const FCredentials& Credentials, const std::string& AmzDateText);

	// Where objects live: Endpoint is "http(s)://host[:port]" of an S3-compatible store; objects are
	// addressed path-style as Endpoint/Bucket/Key.
	struct FObjectLocation
	{
		std::string Endpoint;
		std::string Bucket;
		std::string Key;
	};

	struct FTransferOptions
	{
		// Extra trusted certificates (PEM file), empty for the system store only.
		std::string CaFile;
		// Seconds to connect, and seconds with no data moving before the transfer fails.
		long ConnectTimeoutSeconds = 30;
		long StallTimeoutSeconds = 60;
		// The lowest rate a transfer keeps, in bytes a second over each RateWindowSeconds (0: none
		// beyond the stall). curl's one low-speed check serves both: a transfer fails once
		// it moves less than the rate (at least a byte a second) for the shorter of the two times.
		long LowestBytesPerSecond = 0;
		long RateWindowSeconds = 60;
		// The most bytes a download may bring (0: no cap); past it the transfer fails, leaving no file.
		uint64_t MaxBytes = 0;
		// The most of a store's error answer kept to explain a failure (FTransferResult::Body).
		size_t MaxErrorBodyBytes = 4096;
		// Percent 0..100, called from the transfer's thread when the percentage changes.
		std::function<void(int)> OnProgress;
		// Set to true from any thread to stop the transfer.
		const std::atomic<bool>* Cancel = nullptr;
	};

	struct FTransferResult
	{
		bool bOk = false;
		long HttpStatus = 0;
		// A short reason on failure (never holds credentials).
		std::string Error;
		// The store's answer body on failure (at most MaxErrorBodyBytes).
		std::string Body;
	};

	// Uploads the local file as the object (one PUT, signed payload). Blocks until done.
	FTransferResult PutObject(const FObjectLocation& Object, const std::string& LocalFile, const FCredentials& Credentials,
		const FTransferOptions& Options = FTransferOptions());
	// Downloads the object into LocalFile, written beside it first and renamed when complete; nothing is
	// left behind on failure. Blocks until done.
	FTransferResult GetObject(const FObjectLocation& Object, const std::string& LocalFile, const FCredentials& Credentials,
		const FTransferOptions& Options = FTransferOptions());

	// The request that PutObject/GetObject sign, and the URL they send it to (exposed for tests).
	bool BuildObjectRequest(const FObjectLocation& Object, const std::string& Method, FRequest& OutRequest, std::string& OutUrl,
		std::string& OutError);
}
