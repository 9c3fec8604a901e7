#include "S3Signer/S3Signer.h"

#include <curl/curl.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>

#include <unistd.h>

namespace S3Signer
{
namespace
{

std::string Lower(std::string Text)
{
	std::transform(Text.begin(), Text.end(), Text.begin(), [](unsigned char C) { return static_cast<char>(std::tolower(C)); });
	return Text;
}

// Header values are trimmed and runs of spaces collapse to one.
std::string TrimHeaderValue(const std::string& Value)
{
	std::string Out;
	bool bSpace = false;
	for (char C : Value)
	{
		if (C == ' ' || C == '\t')
		{
			bSpace = !Out.empty();
			continue;
		}
		if (bSpace)
		{
			Out.push_back(' ');
			bSpace = false;
		}
		Out.push_back(C);
	}
	return Out;
}

// Lower-cased names with their (comma-joined) values, sorted by name.
std::vector<std::pair<std::string, std::string>> CanonicalHeaderList(const FHeaderList& Headers)
{
	std::vector<std::pair<std::string, std::string>> Sorted;
	for (const auto& [Name, Value] : Headers)
	{
		const std::string Key = Lower(Name);
		const std::string Trimmed = TrimHeaderValue(Value);
		auto Found = std::find_if(Sorted.begin(), Sorted.end(), [&](const auto& Pair) { return Pair.first == Key; });
		if (Found != Sorted.end())
		{
			Found->second += "," + Trimmed;
		}
		else
		{
			Sorted.emplace_back(Key, Trimmed);
		}
	}
	std::sort(Sorted.begin(), Sorted.end());
	return Sorted;
}

std::string SignedHeaderNames(const FHeaderList& Headers)
{
	std::string Names;
	for (const auto& Pair : CanonicalHeaderList(Headers))
	{
		if (!Names.empty())
		{
			Names += ';';
		}
		Names += Pair.first;
	}
	return Names;
}

std::string Scope(const FCredentials& Credentials, const std::string& DateStamp)
{
	return DateStamp + "/" + Credentials.Region + "/" + Credentials.Service + "/aws4_request";
}

void CurlGlobalInit()
{
	static std::once_flag Once;
	std::call_once(Once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct FCurlDeleter
{
	void operator()(CURL* Handle) const { curl_easy_cleanup(Handle); }
};
struct FSlistDeleter
{
	void operator()(curl_slist* List) const { curl_slist_free_all(List); }
};

struct FProgressState
{
	const FTransferOptions* Options = nullptr;
	bool bUpload = false;
	int LastPercent = -1;
};

int ProgressCallback(void* User, curl_off_t DownTotal, curl_off_t DownNow, curl_off_t UpTotal, curl_off_t UpNow)
{
	FProgressState* State = static_cast<FProgressState*>(User);
	if (State->Options->Cancel && State->Options->Cancel->load())
	{
		return 1;
	}
	const curl_off_t Total = State->bUpload ? UpTotal : DownTotal;
	const curl_off_t Now = State->bUpload ? UpNow : DownNow;
	if (Total > 0 && State->Options->OnProgress)
	{
		const int Percent = static_cast<int>(std::min<curl_off_t>(100, (Now * 100) / Total));
		if (Percent != State->LastPercent)
		{
			State->LastPercent = Percent;
			State->Options->OnProgress(Percent);
		}
	}
	return 0;
}

// Keeps the start of an answer, up to Max bytes, to explain a failure.
void KeepBounded(std::string& Body, size_t Max, const char* Data, size_t Bytes)
{
	const size_t Room = Max - std::min(Max, Body.size());
	Body.append(Data, std::min(Room, Bytes));
}

struct FDownloadSink
{
	CURL* Handle = nullptr;
	std::FILE* File = nullptr;
	const FTransferOptions* Options = nullptr;
	std::string ErrorBody;
	uint64_t Written = 0;
	bool bWriteFailed = false;
	bool bTooLarge = false;
};

size_t DownloadWrite(char* Data, size_t Size, size_t Count, void* User)
{
	FDownloadSink* Sink = static_cast<FDownloadSink*>(User);
	const size_t Bytes = Size * Count;
	long Status = 0;
	curl_easy_getinfo(Sink->Handle, CURLINFO_RESPONSE_CODE, &Status);
	if (Status < 200 || Status > 299)
	{
		// An error answer is kept (bounded) to explain the failure; it never reaches the file.
		KeepBounded(Sink->ErrorBody, Sink->Options->MaxErrorBodyBytes, Data, Bytes);
		return Bytes;
	}
	if (Sink->Options->MaxBytes > 0 && Bytes > Sink->Options->MaxBytes - std::min(Sink->Options->MaxBytes, Sink->Written))
	{
		Sink->bTooLarge = true;
		return 0;
	}
	if (std::fwrite(Data, 1, Bytes, Sink->File) != Bytes)
	{
		Sink->bWriteFailed = true;
		return 0;
	}
	Sink->Written += Bytes;
	return Bytes;
}

struct FBodySink
{
	std::string* Body = nullptr;
	size_t Max = 0;
};

size_t CollectBody(char* Data, size_t Size, size_t Count, void* User)
{
	FBodySink* Sink = static_cast<FBodySink*>(User);
	const size_t Bytes = Size * Count;
	KeepBounded(*Sink->Body, Sink->Max, Data, Bytes);
	return Bytes;
}

size_t ReadFromFile(char* Buffer, size_t Size, size_t Count, void* User)
{
	return std::fread(Buffer, 1, Size * Count, static_cast<std::FILE*>(User));
}

bool SplitEndpoint(const std::string& Endpoint, std::string& OutScheme, std::string& OutHost)
{
	const size_t SchemeEnd = Endpoint.find("://");
	if (SchemeEnd == std::string::npos)
	{
		return false;
	}
	OutScheme = Lower(Endpoint.substr(0, SchemeEnd));
	if (OutScheme != "http" && OutScheme != "https")
	{
		return false;
	}
	std::string Rest = Endpoint.substr(SchemeEnd + 3);
	while (!Rest.empty() && Rest.back() == '/')
	{
		Rest.pop_back();
	}
	if (Rest.empty() || Rest.find_first_of("/?#@ \t\r\n") != std::string::npos)
	{
		return false;
	}
	OutHost = Lower(Rest);
	return true;
}

bool IsPlainText(const std::string& Text)
{
	return std::none_of(Text.begin(), Text.end(), [](unsigned char C) { return C < 0x20 || C == 0x7F; });
}

// Common set-up of a signed transfer; fills the header list and URL.
bool PrepareHandle(CURL* Handle, const FObjectLocation& Object, const std::string& Method, const std::string& PayloadHash,
	const FCredentials& Credentials, const FTransferOptions& Options, std::unique_ptr<curl_slist, FSlistDeleter>& OutHeaders,
	std::string& OutUrl, FTransferResult& Result)
{
	FRequest Request;
	if (!BuildObjectRequest(Object, Method, Request, OutUrl, Result.Error))
	{
		return false;
	}
	Request.PayloadHash = PayloadHash;
	Sign(Request, Credentials, AmzDate(static_cast<int64_t>(std::time(nullptr))));
	curl_slist* List = nullptr;
	for (const auto& [Name, Value] : Request.Headers)
	{
		List = curl_slist_append(List, (Name + ": " + Value).c_str());
	}
	// No "Expect: 100-continue" round trip before the body.
	List = curl_slist_append(List, "Expect:");
	OutHeaders.reset(List);
	curl_easy_setopt(Handle, CURLOPT_URL, OutUrl.c_str());
	curl_easy_setopt(Handle, CURLOPT_HTTPHEADER, List);
	// The signed path must reach the store unchanged.
	curl_easy_setopt(Handle, CURLOPT_PATH_AS_IS, 1L);
	curl_easy_setopt(Handle, CURLOPT_PROTOCOLS_STR, "http,https");
	curl_easy_setopt(Handle, CURLOPT_NOSIGNAL, 1L);
	curl_easy_setopt(Handle, CURLOPT_CONNECTTIMEOUT, Options.ConnectTimeoutSeconds);
	// A stall is a rate of less than a byte a second; a lowest rate of its own measures over the
	// shorter of its window and the stall time.
	const bool bRate = Options.LowestBytesPerSecond > 0;
	curl_easy_setopt(Handle, CURLOPT_LOW_SPEED_LIMIT, bRate ? Options.LowestBytesPerSecond : 1L);
	curl_easy_setopt(Handle, CURLOPT_LOW_SPEED_TIME, bRate ? std::min(Options.RateWindowSeconds, Options.StallTimeoutSeconds) : Options.StallTimeoutSeconds);
	if (!Options.CaFile.empty())
	{
		curl_easy_setopt(Handle, CURLOPT_CAINFO, Options.CaFile.c_str());
	}
	return true;
}

void FinishResult(CURL* Handle, CURLcode Code, FTransferResult& Result)
{
	curl_easy_getinfo(Handle, CURLINFO_RESPONSE_CODE, &Result.HttpStatus);
	if (Code != CURLE_OK)
	{
		Result.bOk = false;
		Result.Error = Code == CURLE_ABORTED_BY_CALLBACK ? "cancelled" : curl_easy_strerror(Code);
		return;
	}
	Result.bOk = Result.HttpStatus >= 200 && Result.HttpStatus <= 299;
	if (!Result.bOk)
	{
		Result.Error = "object store answered " + std::to_string(Result.HttpStatus);
	}
}
} // namespace

std::string ToHex(const std::string& Bytes)
{
	static const char Digits[] = "0123456789abcdef";
	std::string Out;
	Out.reserve(Bytes.size() * 2);
	for (unsigned char C : Bytes)
	{
		Out.push_back(Digits[C >> 4]);
		Out.push_back(Digits[C & 0xF]);
	}
	return Out;
}

std::string Sha256Hex(const std::string& Data)
{
	unsigned char Digest[SHA256_DIGEST_LENGTH];
	SHA256(reinterpret_cast<const unsigned char*>(Data.data()), Data.size(), Digest);
	return ToHex(std::string(reinterpret_cast<const char*>(Digest), sizeof(Digest)));
}

bool Sha256HexOfFile(const std::string& Path, std::string& OutHex)
{
	std::FILE* File = std::fopen(Path.c_str(), "rb");
	if (!File)
	{
		return false;
	}
	std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> Context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
	bool bOk = Context && EVP_DigestInit_ex(Context.get(), EVP_sha256(), nullptr) == 1;
	std::vector<char> Buffer(64 * 1024);
	size_t Read = 0;
	while (bOk && (Read = std::fread(Buffer.data(), 1, Buffer.size(), File)) > 0)
	{
		bOk = EVP_DigestUpdate(Context.get(), Buffer.data(), Read) == 1;
	}
	bOk = bOk && !std::ferror(File);
	std::fclose(File);
	unsigned char Digest[EVP_MAX_MD_SIZE];
	unsigned int Length = 0;
	bOk = bOk && EVP_DigestFinal_ex(Context.get(), Digest, &Length) == 1;
	if (bOk)
	{
		OutHex = ToHex(std::string(reinterpret_cast<const char*>(Digest), Length));
	}
	return bOk;
}

std::string HmacSha256(const std::string& Key, const std::string& Data)
{
	unsigned char Digest[EVP_MAX_MD_SIZE];
	unsigned int Length = 0;
	HMAC(EVP_sha256(), Key.data(), static_cast<int>(Key.size()), reinterpret_cast<const unsigned char*>(Data.data()), Data.size(),
		Digest, &Length);
	return std::string(reinterpret_cast<const char*>(Digest), Length);
}

std::string UriEncode(const std::string& Text, bool bKeepSlash)
{
	static const char Digits[] = "0123456789ABCDEF";
	std::string Out;
	for (unsigned char C : Text)
	{
		if (std::isalnum(C) || C == '-' || C == '_' || C == '.' || C == '~' || (bKeepSlash && C == '/'))
		{
			Out.push_back(static_cast<char>(C));
		}
		else
		{
			Out.push_back('%');
			Out.push_back(Digits[C >> 4]);
			Out.push_back(Digits[C & 0xF]);
		}
	}
	return Out;
}

std::string AmzDate(int64_t UnixSeconds)
{
	const time_t Time = static_cast<time_t>(UnixSeconds);
	std::tm Utc{};
	gmtime_r(&Time, &Utc);
	char Buffer[32];
	std::strftime(Buffer, sizeof(Buffer), "%Y%m%dT%H%M%SZ", &Utc);
	return Buffer;
}

std::string CanonicalRequest(const FRequest& Request)
{
	std::vector<std::pair<std::string, std::string>> Query;
	for (const auto& [Name, Value] : Request.Query)
	{
		Query.emplace_back(UriEncode(Name, false), UriEncode(Value, false));
	}
	std::sort(Query.begin(), Query.end());
	std::string QueryText;
	for (const auto& [Name, Value] : Query)
	{
		if (!QueryText.empty())
		{
			QueryText += '&';
		}
		QueryText += Name + "=" + Value;
	}
	std::string HeaderText;
	for (const auto& [Name, Value] : CanonicalHeaderList(Request.Headers))
	{
		HeaderText += Name + ":" + Value + "\n";
	}
	return Request.Method + "\n" + UriEncode(Request.Path.empty() ? "/" : Request.Path, true) + "\n" + QueryText + "\n" + HeaderText +
		   "\n" + SignedHeaderNames(Request.Headers) + "\n" + Request.PayloadHash;
}

std::string StringToSign(const FRequest& Request, const FCredentials& Credentials, const std::string& AmzDateText)
{
	return "AWS4-HMAC-SHA256\n" + AmzDateText + "\n" + Scope(Credentials, AmzDateText.substr(0, 8)) + "\n" +
		   Sha256Hex(CanonicalRequest(Request));
}

std::string SigningKey(const FCredentials& Credentials, const std::string& DateStamp)
{
	const std::string DateKey = HmacSha256("AWS4" + Credentials.SecretAccessKey, DateStamp);
	const std::string RegionKey = HmacSha256(DateKey, Credentials.Region);
	const std::string ServiceKey = HmacSha256(RegionKey, Credentials.Service);
	return HmacSha256(ServiceKey, "aws4_request");
}

std::string Signature(const FRequest& Request, const FCredentials& Credentials, const std::string& AmzDateText)
{
	return ToHex(HmacSha256(SigningKey(Credentials, AmzDateText.substr(0, 8)), StringToSign(Request, Credentials, AmzDateText)));
}

void Sign(FRequest& Request, const FCredentials& Credentials, const std::string& AmzDateText)
{
	auto Has = [&](const char* Name) {
		return std::any_of(Request.Headers.begin(), Request.Headers.end(), [&](const auto& Pair) { return Lower(Pair.first) == Name; });
	};
	if (!Has("host"))
	{
		Request.Headers.emplace_back("host", Request.Host);
	}
	if (!Has("x-amz-date"))
	{
		Request.Headers.emplace_back("x-amz-date", AmzDateText);
	}
	if (!Has("x-amz-content-sha256"))
	{
		Request.Headers.emplace_back("x-amz-content-sha256", Request.PayloadHash);
	}
	if (!Credentials.SessionToken.empty() && !Has("x-amz-security-token"))
	{
		Request.Headers.emplace_back("x-amz-security-token", Credentials.SessionToken);
	}
	const std::string SignatureHex = Signature(Request, Credentials, AmzDateText);
	Request.Headers.emplace_back("Authorization", "AWS4-HMAC-SHA256 Credential=" + Credentials.AccessKeyId + "/" +
													 Scope(Credentials, AmzDateText.substr(0, 8)) +
													 ", SignedHeaders=" + SignedHeaderNames(Request.Headers) + ", Signature=" + SignatureHex);
}

bool BuildObjectRequest(const FObjectLocation& Object, const std::string& Method, FRequest& OutRequest, std::string& OutUrl, std::string& OutError)
{
	std::string Scheme;
	std::string Host;
	if (!SplitEndpoint(Object.Endpoint, Scheme, Host))
	{
		OutError = "object store endpoint is not an http(s) address";
		return false;
	}
	if (Object.Bucket.empty() || Object.Key.empty() || Object.Bucket.find('/') != std::string::npos || !IsPlainText(Object.Bucket) ||
		!IsPlainText(Object.Key))
	{
		OutError = "invalid bucket or object key";
		return false;
	}
	OutRequest = FRequest();
	OutRequest.Method = Method;
	OutRequest.Host = Host;
	OutRequest.Path = "/" + Object.Bucket + "/" + Object.Key;
	OutUrl = Scheme + "://" + Host + UriEncode(OutRequest.Path, true);
	return true;
}

FTransferResult PutObject(const FObjectLocation& Object, const std::string& LocalFile, const FCredentials& Credentials,
	const FTransferOptions& Options)
{
	FTransferResult Result;
	std::string PayloadHash;
	if (!Sha256HexOfFile(LocalFile, PayloadHash))
	{
		Result.Error = "cannot read the file to upload";
		return Result;
	}
	std::FILE* File = std::fopen(LocalFile.c_str(), "rb");
	if (!File)
	{
		Result.Error = "cannot read the file to upload";
		return Result;
	}
	std::fseek(File, 0, SEEK_END);
	const long Size = std::ftell(File);
	std::fseek(File, 0, SEEK_SET);

	CurlGlobalInit();
	std::unique_ptr<CURL, FCurlDeleter> Handle(curl_easy_init());
	std::unique_ptr<curl_slist, FSlistDeleter> Headers;
	std::string Url;
	if (!Handle || Size < 0 || !PrepareHandle(Handle.get(), Object, "PUT", PayloadHash, Credentials, Options, Headers, Url, Result))
	{
		std::fclose(File);
		if (Result.Error.empty())
		{
			Result.Error = "cannot start the upload";
		}
		return Result;
	}
	FProgressState Progress{&Options, true, -1};
	curl_easy_setopt(Handle.get(), CURLOPT_UPLOAD, 1L);
	curl_easy_setopt(Handle.get(), CURLOPT_READFUNCTION, &ReadFromFile);
	curl_easy_setopt(Handle.get(), CURLOPT_READDATA, File);
	curl_easy_setopt(Handle.get(), CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(Size));
	FBodySink Answer{&Result.Body, Options.MaxErrorBodyBytes};
	curl_easy_setopt(Handle.get(), CURLOPT_WRITEFUNCTION, &CollectBody);
	curl_easy_setopt(Handle.get(), CURLOPT_WRITEDATA, &Answer);
	curl_easy_setopt(Handle.get(), CURLOPT_NOPROGRESS, 0L);
	curl_easy_setopt(Handle.get(), CURLOPT_XFERINFOFUNCTION, &ProgressCallback);
	curl_easy_setopt(Handle.get(), CURLOPT_XFERINFODATA, &Progress);
	const CURLcode Code = curl_easy_perform(Handle.get());
	std::fclose(File);
	FinishResult(Handle.get(), Code, Result);
	if (Result.bOk)
	{
		Result.Body.clear();
		if (Options.OnProgress && Progress.LastPercent != 100)
		{
			Options.OnProgress(100);
		}
	}
	return Result;
}

FTransferResult GetObject(const FObjectLocation& Object, const std::string& LocalFile, const FCredentials& Credentials,
	const FTransferOptions& Options)
{
	FTransferResult Result;
	const std::string Temp = LocalFile + ".part" + std::to_string(static_cast<long long>(::getpid()));
	CurlGlobalInit();
	std::unique_ptr<CURL, FCurlDeleter> Handle(curl_easy_init());
	std::unique_ptr<curl_slist, FSlistDeleter> Headers;
	std::string Url;
	if (!Handle || !PrepareHandle(Handle.get(), Object, "GET", Sha256Hex(std::string()), Credentials, Options, Headers, Url, Result))
	{
		if (Result.Error.empty())
		{
			Result.Error = "cannot start the download";
		}
		return Result;
	}
	FDownloadSink Sink;
	Sink.Handle = Handle.get();
	Sink.Options = &Options;
	Sink.File = std::fopen(Temp.c_str(), "wb");
	if (!Sink.File)
	{
		Result.Error = "cannot write the downloaded file";
		return Result;
	}
	FProgressState Progress{&Options, false, -1};
	curl_easy_setopt(Handle.get(), CURLOPT_WRITEFUNCTION, &DownloadWrite);
	curl_easy_setopt(Handle.get(), CURLOPT_WRITEDATA, &Sink);
	curl_easy_setopt(Handle.get(), CURLOPT_NOPROGRESS, 0L);
	curl_easy_setopt(Handle.get(), CURLOPT_XFERINFOFUNCTION, &ProgressCallback);
	curl_easy_setopt(Handle.get(), CURLOPT_XFERINFODATA, &Progress);
	const CURLcode Code = curl_easy_perform(Handle.get());
	const bool bClosed = std::fclose(Sink.File) == 0;
	FinishResult(Handle.get(), Code, Result);
	if (Sink.bTooLarge)
	{
		Result.bOk = false;
		Result.Error = "the object is larger than " + std::to_string(static_cast<unsigned long long>(Options.MaxBytes)) + " bytes";
	}
	if (Result.bOk && (!bClosed || Sink.bWriteFailed))
	{
		Result.bOk = false;
		Result.Error = "cannot write the downloaded file";
	}
	if (Result.bOk && std::rename(Temp.c_str(), LocalFile.c_str()) != 0)
	{
		Result.bOk = false;
		Result.Error = "cannot move the downloaded file into place";
	}
	if (!Result.bOk)
	{
		std::remove(Temp.c_str());
		Result.Body = Sink.ErrorBody;
		return Result;
	}
	if (Options.OnProgress && Progress.LastPercent != 100)
	{
		Options.OnProgress(100);
	}
	return Result;
}
} // namespace S3Signer
