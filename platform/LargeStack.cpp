/*
 * Hands the function and a slot for its exception to a new thread through a job on the caller's
 * stack, which stays valid because the caller joins the thread before returning.
 */
#include "platform/LargeStack.h"

#include <exception>
#include <pthread.h>

#include "platform/Safeguards.h"

namespace
{
struct CStackJob
{
    const std::function<void()>* pFn;
    std::exception_ptr error;
};

void* RunJob(void* pArg)
{
    auto* pJob = static_cast<CStackJob*>(pArg);
    try
    {
        (*pJob->pFn)();
    }
    catch (...)
    {
        // An exception leaving a thread's start function would end the program, so it is carried
        // back in the job.
        pJob->error = std::current_exception();
    }
    return nullptr;
}
} // namespace

void RunOnLargeStack(std::size_t nStackBytes, const std::function<void()>& fn)
{
    CStackJob job{&fn, nullptr};
    pthread_attr_t attr;
    bool bStarted = false;
    pthread_t thread;
    if (pthread_attr_init(&attr) == 0)
    {
        if (pthread_attr_setstacksize(&attr, nStackBytes) == 0)
            bStarted = pthread_create(&thread, &attr, &RunJob, &job) == 0;
        pthread_attr_destroy(&attr);
    }
    if (!bStarted)
    {
        fn();
        return;
    }
    pthread_join(thread, nullptr);
    if (job.error)
        std::rethrow_exception(job.error);
}
