#pragma once
// Stand-ins for the privileged helper's session: pkexec needs a system bus
// and a polkit agent, which tests lack. While one lives, every session a job
// starts comes from it: it counts the starts (one password prompt each) and
// records each request, and either answers with `status` or hands the
// request to the real helper, run with the test's own rights.
#include "platform/PrivilegedRunner.h"

#include <QByteArray>
#include <QList>
#include <functional>
#include <memory>

class FakePrivilegedSessions {
public:
    FakePrivilegedSessions()
    {
        platform::setPrivilegedSessionFactoryForTesting([this]() -> std::unique_ptr<platform::PrivilegedSession> {
            ++sessionsStarted;
            return std::make_unique<Session>(*this);
        });
    }
    ~FakePrivilegedSessions() { platform::setPrivilegedSessionFactoryForTesting({}); }
    FakePrivilegedSessions(const FakePrivilegedSessions&) = delete;
    FakePrivilegedSessions& operator=(const FakePrivilegedSessions&) = delete;

    QList<QList<QByteArray>> requests;
    int sessionsStarted = 0;
    int status = 0;          // the answer when the helper does not run
    bool runHelper = false;  // hand each request to the real helper
    bool refused = false;    // the password was refused: every request -1
    std::function<void(const QList<QByteArray>&)> beforeRequest;

private:
    class Session : public platform::PrivilegedSession {
    public:
        explicit Session(FakePrivilegedSessions& owner)
            : owner_(owner)
        {
            if (owner.runHelper && !owner.refused)
                helper_ = platform::startHelperSession({});
        }
        int request(const QList<QByteArray>& fields) override
        {
            owner_.requests << fields;
            if (owner_.beforeRequest)
                owner_.beforeRequest(fields);
            if (owner_.refused)
                return -1;
            return helper_ ? helper_->request(fields) : owner_.status;
        }

    private:
        FakePrivilegedSessions& owner_;
        std::unique_ptr<platform::PrivilegedSession> helper_;
    };
};
