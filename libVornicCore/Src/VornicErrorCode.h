#pragma once

#include "VornicString.h"

#include <memory>

namespace Vornic
{

// A result value: a numeric code and an optional message; true when either is set. Subclasses
// translate their codes into messages.
class CVornicErrorCode
{
public:
	CVornicErrorCode();
	CVornicErrorCode(const CVornicErrorCode& other);
	CVornicErrorCode& operator=(const CVornicErrorCode& other);
	virtual ~CVornicErrorCode();

	virtual CVornicString TranslateErrorCodeIntoMessage(int code);

	explicit operator bool() const;
	void SetErrorCode(int code);
	int ErrorCode() const;
	void SetMessage(CVornicString message);
	CVornicString Message();

private:
	int m_errorCode = 0;
	std::unique_ptr<CVornicString> m_message;
};

} // namespace Vornic
