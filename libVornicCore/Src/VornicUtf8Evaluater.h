#pragma once

namespace Vornic
{

class CVornicString;

// Hook through which an application installs its own UTF-8 conversion (used by CVornicString::ToUtf8).
class CVornicUtf8Evaluater
{
public:
	CVornicUtf8Evaluater();

	// The UTF-8 form of text; the bytes stay valid until the caller has copied them.
	virtual const char* EvaluateUtf8(CVornicString* text) = 0;

	static CVornicUtf8Evaluater* getInstance();
	static void SetInstance(CVornicUtf8Evaluater* evaluator);

protected:
	// Owned by whoever installed it; never deleted through the hook.
	~CVornicUtf8Evaluater() = default;

private:
	static CVornicUtf8Evaluater* pInstance;
};

} // namespace Vornic
