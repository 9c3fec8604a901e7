#pragma once

namespace Vornic
{

// Replaceable hook that the library calls while it waits (the reply loop of the message sender).
class CVornicSystemHandler
{
public:
	virtual ~CVornicSystemHandler();
	virtual void Wait(unsigned long);

	static CVornicSystemHandler* getInstance();
	// A null handler is ignored; the previous handler is neither deleted nor notified.
	static void SetInstance(CVornicSystemHandler* handler);

private:
	static CVornicSystemHandler* m_pInstance;
};

} // namespace Vornic
